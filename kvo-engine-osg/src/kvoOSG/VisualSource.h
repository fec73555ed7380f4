#pragma once

// What a visual shows, kept as the user data of its transform: a geometry, or a body with a
// frame on it. The scene updater reads it to move the visual; it holds neither object alive.

#include "kvo/AffineMatrix4x4.h"
#include "kvo/RigidBody.h"
#include "kvo/observer_ptr.h"
#include "kvoCollide/Geometry.h"

#include <osg/Node>
#include <osg/Referenced>

#include <optional>

namespace kvoOSG {

class VisualSource : public osg::Referenced {
public:
    explicit VisualSource(kvoCollide::Geometry* geometry)
        : m_geometry(geometry)
    {}
    VisualSource(kvo::RigidBody* body, const kvo::AffineMatrix4x4& frame)
        : m_body(body)
        , m_frame(frame)
    {}

    // The source of a node made by this library; null for any other node.
    static const VisualSource* of(const osg::Node& node)
    {
        return dynamic_cast<const VisualSource*>(node.getUserData());
    }

    // Where what it shows is in the world; none once it is gone.
    std::optional<kvo::AffineMatrix4x4> worldMatrix() const
    {
        if (const kvoCollide::Geometry* geometry = m_geometry.get()) {
            return geometry->getFrame()->getMatrix();
        }
        if (const kvo::RigidBody* body = m_body.get()) {
            return m_frame * body->getFrame()->getMatrix();
        }
        return std::nullopt;
    }

    // Null for the visual of a body, and once the geometry is gone.
    kvoCollide::Geometry* getGeometry() const { return m_geometry.get(); }

private:
    kvo::observer_ptr<kvoCollide::Geometry> m_geometry;
    kvo::observer_ptr<kvo::RigidBody> m_body;
    kvo::AffineMatrix4x4 m_frame;
};

} // namespace kvoOSG
