// A rigid body's mass properties generated from its geometries.

#include "kvo/RigidBody.h"

#include "kvo/Defaults.h"
#include "kvoCollide/ShapeMass.h"
#include "kvoCollide/SolidMath.h"
#include "velmora/Log.h"

#include <cmath>
#include <vector>

namespace kvo {

namespace {

using kvoCollide::internal::SolidMass;

struct WeighedGeometries {
    SolidMass solid;
    // The first geometry whose triangle mesh weighed as its convex hull; null for none.
    const kvoCollide::Geometry* hullGeometry = nullptr;
    // Whether a geometry of a shape with a volume weighed nothing as its material's density is
    // zero: a massless shape.
    bool massless = false;
};

// The solids of the geometries whose mass switch is on, with their materials' densities, in the
// body frame.
WeighedGeometries weigh(const kvoCollide::GeometryRefVector& geometries)
{
    WeighedGeometries weighed;
    std::vector<SolidMass> parts;
    for (const auto& geometry : geometries) {
        const kvoCollide::Shape* shape = geometry->getShape();
        if (!shape || !geometry->getEnableMassProperties()) {
            continue;
        }
        const Material* material = geometry->getMaterial();
        const double density =
            material ? material->getBulkMaterial()->getDensity() : defaults::density;
        const auto shapeSolid = kvoCollide::internal::shapeSolid(*shape);
        const SolidMass solid = kvoCollide::internal::scaledBy(shapeSolid.solid, density);
        if (!(solid.mass > 0.0) || !std::isfinite(solid.mass)) {
            weighed.massless = weighed.massless || (density == 0.0 && shapeSolid.solid.mass > 0.0);
            continue;
        }
        const AffineMatrix4x4 inBody = shape->getLocalTransform() * geometry->getLocalTransform();
        parts.push_back(
            kvoCollide::internal::placed(solid, inBody.getTranslate(), inBody.getRotationMatrix()));
        if (shapeSolid.fromHull && !weighed.hullGeometry) {
            weighed.hullGeometry = geometry.get();
        }
    }
    weighed.solid = kvoCollide::internal::combined(parts);
    return weighed;
}

} // namespace

void RigidBody::updateMassProperties()
{
    namespace solids = kvoCollide::internal;
    MassProperties& properties = m_massProperties;
    const std::uint32_t mask =
        properties.getAutoGenerateMask() &
        (MassProperties::MASS | MassProperties::CM_OFFSET | MassProperties::INERTIA);
    if (mask == 0) {
        return;
    }
    const bool dynamic = getMotionControl() == DYNAMICS;
    const WeighedGeometries weighed = weigh(m_geometries);
    if (weighed.hullGeometry && dynamic) {
        VELMORA_LOG_WARN("Rigid body '{}': the triangle mesh of geometry '{}' is open or inside "
                         "out, so it weighs as its convex hull",
                         m_name.str(), weighed.hullGeometry->getName().str());
    }
    const SolidMass& solid = weighed.solid;
    if (!(solid.mass > 0.0) || !std::isfinite(solid.mass)) {
        properties.setGeneratedMask(0);
        // Only a mass or a tensor left to generate is missed; a centre of mass stays in place.
        if (dynamic && (mask & (MassProperties::MASS | MassProperties::INERTIA))) {
            VELMORA_LOG_WARN("Rigid body '{}' {}: its mass properties stay as they were (mass {} "
                             "kg)",
                             m_name.str(),
                             weighed.massless ? "weighs nothing, as its geometries' material has "
                                                "a density of zero (massless shapes)"
                                              : "has no geometry that weighs anything",
                             properties.getMass());
        }
        return;
    }

    if (mask & MassProperties::CM_OFFSET) {
        m_cmFrame->setLocalTranslate(solid.centre);
    }
    if (mask & MassProperties::INERTIA) {
        // About the centre-of-mass frame's origin, in its axes; scaled to a mass that was set.
        const AffineMatrix4x4 cm = m_cmFrame->getLocalMatrix();
        const Matrix3x3 aboutCm = solids::sum(
            solid.inertia, solids::pointInertia(solid.centre - cm.getTranslate()), solid.mass);
        const double scale =
            (mask & MassProperties::MASS) ? 1.0 : properties.getMass() / solid.mass;
        const Matrix3x3 inCmAxes =
            solids::rotated(aboutCm, solids::transposed(cm.getRotationMatrix()));
        properties.setInertiaTensor(SPDMatrix3x3(solids::scaled(inCmAxes, scale)), true);
    }
    if (mask & MassProperties::MASS) {
        properties.setMass(solid.mass, true);
    }
    properties.setGeneratedMask(mask);
}

} // namespace kvo
