/*
 * Ties a rigid body to its frames, geometries and mass properties. Adding or removing a geometry
 * updates both the body's list and the geometry's back pointer, then may regenerate the mass. The
 * mass setters record whether a value may be generated again later.
 */
#include "kvo/RigidBody.h"

#include <algorithm>

namespace kvo {

void MassProperties::setMaskBit(std::uint32_t bit, bool set)
{
    m_mask = set ? (m_mask | bit) : (m_mask & ~bit);
}

void MassProperties::setMass(double mass, bool autoGenerate)
{
    m_mass = mass;
    setMaskBit(MASS, autoGenerate);
    // Any set value loses its generated mark, even one set by updateMassProperties(), which is why
    // that method sets the generated mask last.
    m_generated &= ~static_cast<std::uint32_t>(MASS);
}

void MassProperties::setInertiaTensor(const SPDMatrix3x3& inertia, bool autoGenerate)
{
    m_inertia = inertia;
    setMaskBit(INERTIA, autoGenerate);
    m_generated &= ~static_cast<std::uint32_t>(INERTIA);
}

RigidBody::RigidBody(const Name& name)
    : m_name(name)
    , m_frame(new Frame())
    , m_cmFrame(new Frame())
    , m_state(static_cast<std::uint32_t>(defaults::motionControl))
{
    m_frame->setRigidBody(this);
    // The centre-of-mass frame hangs under the body frame, so its local translation is the
    // centre-of-mass offset.
    m_cmFrame->setParent(m_frame.get());
}

RigidBody::~RigidBody()
{
    m_frame->setRigidBody(nullptr);
    // Geometries may outlive the body, so their back pointers are cleared.
    for (const auto& geometry : m_geometries) {
        geometry->setRigidBody(nullptr);
    }
}

bool RigidBody::setMotionControl(int control)
{
    if (control < STATIC || control > DYNAMICS) {
        return false;
    }
    // Motion control occupies the low two bits; the other state bits are kept.
    m_state = (m_state & ~3u) | static_cast<std::uint32_t>(control);
    return true;
}

bool RigidBody::add(kvoCollide::Geometry* geometry, bool updateMass)
{
    if (!geometry || geometry->getRigidBody()) {
        return false;
    }
    m_geometries.emplace_back(geometry);
    geometry->setRigidBody(this);
    if (updateMass) {
        updateMassProperties();
    }
    return true;
}

bool RigidBody::add(kvoCollide::Geometry* geometry, const AffineMatrix4x4& transform,
                    bool updateMass)
{
    // Tested before the transform is set, so that a refused geometry keeps its own transform.
    if (!geometry || geometry->getRigidBody()) {
        return false;
    }
    geometry->setLocalTransform(transform);
    return add(geometry, updateMass);
}

bool RigidBody::remove(kvoCollide::Geometry* geometry)
{
    const auto it = std::find(m_geometries.begin(), m_geometries.end(), geometry);
    if (!geometry || it == m_geometries.end()) {
        return false;
    }
    // Cleared before the erase, which may drop the last reference to the geometry.
    geometry->setRigidBody(nullptr);
    m_geometries.erase(it);
    updateMassProperties();
    return true;
}

kvoCollide::Geometry* RigidBody::getGeometry(const Name& name) const
{
    const auto it =
        std::find_if(m_geometries.begin(), m_geometries.end(),
                     [&name](const auto& geometry) { return geometry->getName() == name; });
    return it == m_geometries.end() ? nullptr : it->get();
}

} // namespace kvo
