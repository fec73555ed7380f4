#pragma once

#include "kvo/Frame.h"
#include "kvo/MassProperties.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/Geometry.h"
#include "kvoStream/Serializable.h"

#include <cstdint>

namespace kvo {

// A rigid body: its frame (placement in its assembly), its centre-of-mass frame (relative to
// the body frame), velocities in world terms, motion control, mass properties and geometries.
class RigidBody : public Referenced, public kvoStream::Serializable {
public:
    enum MotionControl {
        STATIC = 1,
        KINEMATICS = 2,
        DYNAMICS = 3,
    };

    explicit RigidBody(const Name& name = Name());
    // Its frame and its geometries forget it.
    ~RigidBody() override;

    const Name& getName() const { return m_name; }
    void setName(const Name& name) { m_name = name; }

    Frame* getFrame() const { return m_frame.get(); }
    Frame* getCmFrame() const { return m_cmFrame.get(); }
    AffineMatrix4x4 getLocalTransform() const { return m_frame->getLocalMatrix(); }
    void setLocalTransform(const AffineMatrix4x4& transform) { m_frame->setLocalMatrix(transform); }

    const Vec3& getVelocity() const { return m_velocity; }
    void setVelocity(const Vec3& velocity) { m_velocity = velocity; }
    const Vec3& getAngularVelocity() const { return m_angularVelocity; }
    void setAngularVelocity(const Vec3& velocity) { m_angularVelocity = velocity; }
    // The change of the centre of mass's velocity, and of the angular velocity, over the last
    // step divided by its time, in world terms, as the physics backend writes them: 0 before the
    // first step and for static bodies.
    const Vec3& getAcceleration() const { return m_acceleration; }
    void setAcceleration(const Vec3& acceleration) { m_acceleration = acceleration; }
    const Vec3& getAngularAcceleration() const { return m_angularAcceleration; }
    void setAngularAcceleration(const Vec3& acceleration) { m_angularAcceleration = acceleration; }

    // The motion control is the low two bits of the state; values other than 1 to 3 are
    // refused (false, nothing changed).
    bool setMotionControl(int control);
    MotionControl getMotionControl() const { return static_cast<MotionControl>(m_state & 3u); }
    std::uint32_t getState() const { return m_state; }

    MassProperties* getMassProperties() { return &m_massProperties; }
    const MassProperties* getMassProperties() const { return &m_massProperties; }

    // False for a null geometry or one already on a body. With the flag, the mass properties
    // are generated anew (updateMassProperties).
    bool add(kvoCollide::Geometry* geometry, bool updateMass = true);
    // The same, placing the geometry in the body by `transform` first; a geometry refused keeps
    // its place.
    bool add(kvoCollide::Geometry* geometry, const AffineMatrix4x4& transform,
             bool updateMass = true);
    // False for a geometry the body does not hold; the mass properties are generated anew.
    bool remove(kvoCollide::Geometry* geometry);
    const kvoCollide::GeometryRefVector& getGeometries() const { return m_geometries; }
    // The first geometry of the name, null for none.
    kvoCollide::Geometry* getGeometry(const Name& name) const;

    // Computes from the geometries what the generation mask of the mass properties asks for.
    // Each geometry whose mass switch is on weighs its shape's volume times its material's
    // density (the default density without a material); a triangle mesh that is open or inside
    // out weighs as its convex hull, with one warning naming the body when it is dynamic. The
    // mass is their sum; the centre of mass (the centre-of-mass frame's origin; its rotation
    // stays) their centre of mass; the tensor their tensors moved to the centre of mass by the
    // parallel-axis rule, in the axes of the centre-of-mass frame. What the mask does not ask
    // for stays as set and the rest follows it: a set mass scales the generated tensor, a set
    // centre of mass is the point the tensor is taken about. Without a geometry that weighs
    // anything nothing changes (a dynamic body gets one warning). Records what it computed in
    // the generated mask.
    void updateMassProperties();

private:
    Name m_name;
    FrameRef m_frame;
    FrameRef m_cmFrame;
    Vec3 m_velocity;
    Vec3 m_angularVelocity;
    Vec3 m_acceleration;
    Vec3 m_angularAcceleration;
    std::uint32_t m_state;
    MassProperties m_massProperties;
    kvoCollide::GeometryRefVector m_geometries;
};

using RigidBodyRef = ref_ptr<RigidBody>;
using RigidBodyRefVector = std::vector<RigidBodyRef>;

} // namespace kvo
