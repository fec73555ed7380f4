/*
 * Gives the world height of a body's underside, in closed form from the axis tilt for round shapes
 * and by taking the lowest transformed corner for boxes and convexes. Only the body's first
 * geometry is read, and its local transform is not applied, so the shape has to be centred on the
 * body's frame.
 */
#pragma once

// How low a test body reaches: the lowest point of its one shape, where the body stands now.

#include "Scene.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvoBullet::test {

// The height of the lowest point of the body's shape.
inline double lowest(const kvo::RigidBody* body)
{
    const kvo::AffineMatrix4x4 frame = body->getFrame()->getMatrix();
    const kvoCollide::Shape* shape = body->getGeometries().front()->getShape();
    std::vector<kvo::Vec3> corners;
    switch (shape->getType()) {
    case kvoCollide::Shape::CYLINDER: {
        const auto* cylinder = static_cast<const kvoCollide::Cylinder*>(shape);
        const double up = frame.transformVector(kvo::Vec3(0, 1, 0)).z;
        // Rounding can bring up * up just above 1 for an upright cylinder; the clamp keeps the
        // square root from giving NaN.
        const double across = std::sqrt(std::max(0.0, 1.0 - up * up));
        // With radius 0.07 and height 0.35, this is 0.175 below the centre when upright (up = 1)
        // and 0.07 when lying (up = 0).
        return position(body).z - cylinder->getHeight() / 2.0 * std::abs(up) -
               cylinder->getRadius() * across;
    }
    case kvoCollide::Shape::BOX: {
        const kvo::Vec3 h = static_cast<const kvoCollide::Box*>(shape)->getHalfExtents();
        for (const double x : {-h.x, h.x}) {
            for (const double y : {-h.y, h.y}) {
                for (const double z : {-h.z, h.z}) {
                    corners.emplace_back(x, y, z);
                }
            }
        }
        break;
    }
    case kvoCollide::Shape::SPHERE:
        return position(body).z - static_cast<const kvoCollide::Sphere*>(shape)->getRadius();
    case kvoCollide::Shape::CAPSULE: {
        const auto* capsule = static_cast<const kvoCollide::Capsule*>(shape);
        const double up = frame.transformVector(kvo::Vec3(0, 1, 0)).z;
        // The height counts only the stretch between the cap centres, and the lower cap reaches a
        // full radius below its centre at any tilt.
        return position(body).z - capsule->getHeight() / 2.0 * std::abs(up) - capsule->getRadius();
    }
    default:
        // Any type without a case above is taken to be a Convex, so another kind of shape needs
        // its own case.
        corners = static_cast<const kvoCollide::Convex*>(shape)->getVertices();
        break;
    }
    double low = position(body).z;
    for (const kvo::Vec3& corner : corners) {
        low = std::min(low, frame.transformPoint(corner).z);
    }
    return low;
}

} // namespace kvoBullet::test
