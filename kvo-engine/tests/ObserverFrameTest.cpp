// Observer frames: the motion of a point of a body, in world terms and seen from another frame.

#include "ExpectNear.h"

#include "kvo/ObserverFrame.h"
#include "kvo/RigidBody.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kvo {
namespace {

// A body at (1, 2, 3), turned a quarter about z, moving by (1, 0, 0), turning by (0, 0, 2),
// accelerating by (0, 0, -1) and (0, 0, 1).
RigidBodyRef movingBody()
{
    RigidBodyRef body = new RigidBody("body");
    body->setLocalTransform(
        AffineMatrix4x4(Quat::fromAxisAngle({0, 0, 1}, std::numbers::pi / 2), Vec3(1, 2, 3)));
    body->setVelocity({1, 0, 0});
    body->setAngularVelocity({0, 0, 2});
    body->setAcceleration({0, 0, -1});
    body->setAngularAcceleration({0, 0, 1});
    return body;
}

// A frame at (1, 0, 0) of the turned body is at (1, 3, 3), r = (0, 1, 0) from the centre of
// mass: v + w x r = (1, 0, 0) + (-2, 0, 0), a + alpha x r + w x (w x r) = (0, 0, -1) + (-1, 0, 0)
// + (0, -4, 0).
TEST(ObserverFrameTest, AFrameMovesAsAPointOfItsBody)
{
    const RigidBodyRef body = movingBody();
    const ObserverFrameRef frame =
        new ObserverFrame(body.get(), AffineMatrix4x4(Quat(), {1, 0, 0}));
    expectNear(frame->getPosition(), {1, 3, 3});
    expectNear(frame->getVelocity(), {-1, 0, 0});
    expectNear(frame->getAngularVelocity(), {0, 0, 2});
    expectNear(frame->getAcceleration(), {-1, -4, -1});
    expectNear(frame->getAngularAcceleration(), {0, 0, 1});
    const Quat rotation = frame->getRotation();
    const Quat quarter = Quat::fromAxisAngle({0, 0, 1}, std::numbers::pi / 2);
    EXPECT_NEAR(rotation.z, quarter.z, 1e-12);
    EXPECT_NEAR(rotation.w, quarter.w, 1e-12);
}

TEST(ObserverFrameTest, AFrameWithoutABodyStandsStill)
{
    const ObserverFrameRef frame = new ObserverFrame(nullptr, AffineMatrix4x4(Quat(), {4, 5, 6}));
    expectNear(frame->getPosition(), {4, 5, 6});
    for (const Vec3& rate : {frame->getVelocity(), frame->getAngularVelocity(),
                             frame->getAcceleration(), frame->getAngularAcceleration()}) {
        EXPECT_EQ(rate, Vec3());
    }
}

// Seen from a frame of the same body nothing moves; seen from a still, turned world frame the
// quantities are the world's in that frame's axes.
TEST(ObserverFrameTest, RelativeQuantitiesAreSeenFromTheOtherFrame)
{
    const RigidBodyRef body = movingBody();
    const ObserverFrameRef tip = new ObserverFrame(body.get(), AffineMatrix4x4(Quat(), {1, 0, 0}));
    const ObserverFrameRef base = new ObserverFrame(body.get(), AffineMatrix4x4(Quat(), {0, 1, 0}));
    expectNear(tip->getRelativePosition(*base), {1, -1, 0});
    for (const Vec3& rate :
         {tip->getRelativeVelocity(*base), tip->getRelativeAngularVelocity(*base),
          tip->getRelativeAcceleration(*base), tip->getRelativeAngularAcceleration(*base)}) {
        expectNear(rate, Vec3());
    }
    const Quat same = tip->getRelativeRotation(*base);
    EXPECT_NEAR(same.w, 1.0, 1e-12);

    // The world frame turned a quarter about z: world x is its -y, world y its x.
    const ObserverFrameRef world = new ObserverFrame(
        nullptr, AffineMatrix4x4(Quat::fromAxisAngle({0, 0, 1}, std::numbers::pi / 2), {1, 3, 0}));
    expectNear(tip->getRelativePosition(*world), {0, 0, 3});
    expectNear(tip->getRelativeVelocity(*world), {0, 1, 0});
    expectNear(tip->getRelativeAcceleration(*world), {-4, 1, -1});
    expectNear(tip->getRelativeAngularVelocity(*world), {0, 0, 2});
    expectNear(tip->getRelativeAngularAcceleration(*world), {0, 0, 1});
    const Quat turned = tip->getRelativeRotation(*world);
    EXPECT_NEAR(turned.w, 1.0, 1e-12);
}

// Seen from a turning frame, a still point moves backwards around it.
TEST(ObserverFrameTest, AStillPointSeenFromATurningFrameCirclesBackwards)
{
    RigidBodyRef turntable = new RigidBody("turntable");
    turntable->setAngularVelocity({0, 0, 2});
    const ObserverFrameRef centre = new ObserverFrame(turntable.get());
    const ObserverFrameRef post = new ObserverFrame(nullptr, AffineMatrix4x4(Quat(), {1, 0, 0}));
    expectNear(post->getRelativeVelocity(*centre), {0, -2, 0});
    // Centripetal -w^2 r seen in the turning frame: (-4, 0, 0).
    expectNear(post->getRelativeAcceleration(*centre), {-4, 0, 0});
    expectNear(post->getRelativeAngularVelocity(*centre), {0, 0, -2});
}

} // namespace
} // namespace kvo
