/*
 * Finds how far apart two placed convex shapes are by running Bullet's GJK search on them and
 * passing on the nearest point it reports. The detector answers through a callback object, so a
 * result nobody wrote to means no gap was found, and the caller's `gap` then stays untouched.
 */
#include "kvoBullet/collision/ShapeGap.h"

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace kvoBullet {
namespace {

// The nearest points' distance and normal the detector reports.
struct NearestResult : btDiscreteCollisionDetectorInterface::Result {
    bool found = false;
    double distance = 0.0;
    btVector3 normal{0, 0, 0};

    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3& normalOnB, const btVector3&, btScalar depth) override
    {
        // Of several reported points the one with the smallest depth stays: after 0.02, a report
        // of -0.01 replaces it and 0.05 does not.
        if (!found || depth < distance) {
            found = true;
            distance = depth;
            normal = normalOnB;
        }
    }
};

} // namespace

bool gapOf(const ConvexPart& a, const btVector3& byA, const ConvexPart& b, const btVector3& byB,
           double reach, ShapeGap& gap)
{
    btVoronoiSimplexSolver simplex;
    // With no penetration solver given (the null), overlapping cores yield no depth.
    btGjkPairDetector detector(a.shape, b.shape, &simplex, nullptr);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = a.place;
    input.m_transformA.getOrigin() += byA;
    input.m_transformB = b.place;
    input.m_transformB.getOrigin() += byB;
    // The search works on the shapes without their margins.
    const double within = reach + a.shape->getMargin() + b.shape->getMargin();
    // A reach of 0.1 with margins of 0.04 each searches to 0.18, squared 0.0324.
    input.m_maximumDistanceSquared = within * within;
    NearestResult result;
    detector.getClosestPoints(input, result, nullptr);
    // A normal of nearly zero length cannot be normalized.
    if (!result.found || result.normal.fuzzyZero()) {
        return false;
    }
    gap = {result.distance, result.normal.normalized()};
    return true;
}

} // namespace kvoBullet
