#pragma once

#include "kvo/Frame.h"
#include "kvo/Material.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/CollisionGroupSet.h"
#include "kvoCollide/Shape.h"
#include "kvoStream/Serializable.h"

#include <vector>

namespace kvo {
class RigidBody;
}

namespace kvoCollide {

// A collision geometry: one root shape or none, placed by its frame in its rigid body (or in
// its assembly when it has no body), with its switches, material and collision groups.
class Geometry : public kvo::Referenced, public kvoStream::Serializable {
public:
    Geometry();
    // A null shape gives a geometry without a shape; a shape gets the given local transform.
    explicit Geometry(Shape* shape,
                      const kvo::AffineMatrix4x4& shapeTransform = kvo::AffineMatrix4x4());

    const kvo::Name& getName() const { return m_name; }
    void setName(const kvo::Name& name) { m_name = name; }

    // False when the shape is null or the geometry already has a root shape.
    bool add(Shape* shape, const kvo::AffineMatrix4x4& shapeTransform = kvo::AffineMatrix4x4());
    // Removes the root shape, or a child of a group root; false for any other shape.
    bool remove(const Shape* shape);
    // The root shape, null when there is none.
    Shape* getShape() const { return m_shape.get(); }
    // A group root's children, else the root alone, else nothing.
    std::vector<ShapeRef> getShapes() const;

    kvo::Frame* getFrame() const { return m_frame.get(); }
    kvo::AffineMatrix4x4 getLocalTransform() const { return m_frame->getLocalMatrix(); }
    void setLocalTransform(const kvo::AffineMatrix4x4& transform);

    bool getEnableCollisions() const { return m_enableCollisions; }
    void setEnableCollisions(bool enable) { m_enableCollisions = enable; }
    bool getEnableMassProperties() const { return m_enableMassProperties; }
    void setEnableMassProperties(bool enable) { m_enableMassProperties = enable; }

    // A sensor notes what it touches without pushing back; `contactPoints` says whether it keeps
    // the points of its contacts or only that it touches. Data: the physics backend solves no
    // sensor, and the visual builder's sensors have their collisions off.
    void setSensor(bool sensor, bool contactPoints = false)
    {
        m_sensor = sensor;
        m_sensorContactPoints = contactPoints;
    }
    bool isSensor() const { return m_sensor; }
    bool getSensorContactPoints() const { return m_sensorContactPoints; }

    // Null: the engine's default material.
    kvo::Material* getMaterial() const { return m_material.get(); }
    void setMaterial(kvo::Material* material) { m_material = material; }

    // False when the geometry is already in the group.
    bool addGroup(std::uint32_t id) { return m_groups.add(id); }
    bool addGroup(const kvo::Name& name) { return m_groups.add(name); }
    // Many groups at once, each that the geometry is not in yet.
    void addGroups(std::span<const std::uint32_t> ids) { m_groups.add(ids); }
    void addGroups(std::span<const kvo::Name> names) { m_groups.add(names); }
    bool removeGroup(std::uint32_t id) { return m_groups.remove(id); }
    bool removeGroup(const kvo::Name& name) { return m_groups.remove(name); }
    const CollisionGroupSet& getGroups() const { return m_groups; }

    // The rigid body that holds the geometry, null for none.
    kvo::RigidBody* getRigidBody() const { return m_body; }

private:
    friend class kvo::RigidBody;
    // Called by the owning body when it adds or removes the geometry.
    void setRigidBody(kvo::RigidBody* body);

    kvo::Name m_name;
    ShapeRef m_shape;
    kvo::FrameRef m_frame;
    bool m_enableCollisions;
    bool m_enableMassProperties;
    bool m_sensor = false;
    bool m_sensorContactPoints = false;
    kvo::MaterialRef m_material;
    CollisionGroupSet m_groups;
    // Cleared by the body when it dies.
    kvo::RigidBody* m_body = nullptr;
};

using GeometryRef = kvo::ref_ptr<Geometry>;
using GeometryRefVector = std::vector<GeometryRef>;

} // namespace kvoCollide
