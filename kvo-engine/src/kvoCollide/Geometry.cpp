/*
 * Ties one shape, or one group of shapes, to a frame that follows a rigid body. The first add
 * fills the single shape slot, and later ones are refused until remove empties it, so several
 * shapes go in through a ShapeGroup. Moving the geometry changes the frame's local matrix and
 * leaves the shape's own local transform alone.
 */
#include "kvoCollide/Geometry.h"

#include "kvo/Defaults.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/ShapeGroup.h"

namespace kvoCollide {

Geometry::Geometry()
    : m_frame(new kvo::Frame())
    , m_enableCollisions(kvo::defaults::enableCollisions)
    , m_enableMassProperties(kvo::defaults::enableMassProperties)
{}

Geometry::Geometry(Shape* shape, const kvo::AffineMatrix4x4& shapeTransform)
    : Geometry()
{
    add(shape, shapeTransform);
}

bool Geometry::add(Shape* shape, const kvo::AffineMatrix4x4& shapeTransform)
{
    if (!shape || m_shape) {
        return false;
    }
    // Reached only once the shape is accepted, so a refused add leaves its transform as it was.
    shape->setLocalTransform(shapeTransform);
    m_shape = shape;
    return true;
}

bool Geometry::remove(const Shape* shape)
{
    if (!shape) {
        return false;
    }
    if (m_shape == shape) {
        m_shape = nullptr;
        return true;
    }
    auto* group = dynamic_cast<ShapeGroup*>(m_shape.get());
    return group && group->remove(shape);
}

std::vector<ShapeRef> Geometry::getShapes() const
{
    if (const auto* group = dynamic_cast<const ShapeGroup*>(m_shape.get())) {
        return group->getShapes();
    }
    return m_shape ? std::vector<ShapeRef>{m_shape} : std::vector<ShapeRef>{};
}

void Geometry::setLocalTransform(const kvo::AffineMatrix4x4& transform)
{
    m_frame->setLocalMatrix(transform);
}

void Geometry::setRigidBody(kvo::RigidBody* body)
{
    m_body = body;
    m_frame->setParent(body ? body->getFrame() : nullptr);
}

} // namespace kvoCollide
