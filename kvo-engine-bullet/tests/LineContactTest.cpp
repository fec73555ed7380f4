// The line contact of a round shape lying on a flat face: the ends of its line, and what they
// start the solve from when they take over the points found before.

#include "kvoBullet/collision/LineContact.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <gtest/gtest.h>

#include <cmath>

namespace kvoBullet {
namespace {

// A cylinder of radius 0.2 and length 1 lying along x on a slab whose top is at z = 0, with
// the manifold between them holding one point found under one end of the cylinder, pushed by
// `impulse` in the last step.
struct LyingCylinder {
    btCylinderShape cylinderShape{btVector3(0.2, 0.5, 0.2)};
    btBoxShape slabShape{btVector3(5.0, 5.0, 0.5)};
    btCollisionObject cylinder;
    btCollisionObject slab;
    btPersistentManifold manifold;

    explicit LyingCylinder(double impulse)
        : manifold(&cylinder, &slab, 0, 0.02, 0.02)
    {
        cylinder.setCollisionShape(&cylinderShape);
        cylinder.setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, 0, 0.2)));
        slab.setCollisionShape(&slabShape);
        slab.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -0.5)));
        const btVector3 underEnd(0.45, 0, 0);
        btManifoldPoint point(cylinder.getWorldTransform().invXform(underEnd),
                              slab.getWorldTransform().invXform(underEnd), btVector3(0, 0, 1), 0.0);
        point.m_positionWorldOnA = underEnd;
        point.m_positionWorldOnB = underEnd;
        point.m_appliedImpulse = impulse;
        manifold.addManifoldPoint(point);
    }
};

TEST(LineContactTest, BothEndsTakingOverOnePointStartFromItsPushOnce)
{
    LyingCylinder lying(5.0);
    holdLineContact(lying.manifold, false);
    ASSERT_EQ(lying.manifold.getNumContacts(), 2);
    const btManifoldPoint& a = lying.manifold.getContactPoint(0);
    const btManifoldPoint& b = lying.manifold.getContactPoint(1);
    // The ends lie under the ends of the cylinder's core, and the one nearer the old point keeps
    // its push.
    EXPECT_NEAR(a.getPositionWorldOnA().x(), -b.getPositionWorldOnA().x(), 1e-9);
    EXPECT_GT(std::abs(a.getPositionWorldOnA().x()), 0.45);
    EXPECT_DOUBLE_EQ(a.m_appliedImpulse + b.m_appliedImpulse, 5.0);
    const btManifoldPoint& nearer = a.getPositionWorldOnA().x() > 0.0 ? a : b;
    EXPECT_DOUBLE_EQ(nearer.m_appliedImpulse, 5.0);
}

} // namespace
} // namespace kvoBullet
