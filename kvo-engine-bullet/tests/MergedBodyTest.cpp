// Merged bodies (kinematic locks) move as one rigid body: held by a static member, or swinging
// with their summed mass properties.

#include "kvo/MergedBody.h"
#include "Scene.h"
#include "kvo/Hinge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvoBullet::test {
namespace {

kvo::RigidBody* pointMass(Scene& scene, const char* name, const kvo::Vec3& at, double mass)
{
    kvo::RigidBody* body = scene.body(name, nullptr, at);
    body->getMassProperties()->setMass(mass);
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(0.01, 0.01, 0.01)));
    return body;
}

void merge(Scene& scene, kvo::RigidBody* hub, const std::vector<kvo::RigidBody*>& others)
{
    kvo::MergedBodyRef merged(new kvo::MergedBody());
    for (kvo::RigidBody* other : others) {
        merged->add(new kvo::MergedBody::EmptyEdgeInteraction(hub, other));
    }
    scene.assembly->add(merged.get());
}

TEST(MergedBodyTest, ABodyLockedToAStaticOneStaysWhereItIs)
{
    Scene scene;
    kvo::RigidBody* anchor = scene.body("anchor", new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 0.1)),
                                        kvo::Vec3(), kvo::RigidBody::STATIC);
    kvo::RigidBody* held = pointMass(scene, "held", kvo::Vec3(1, 0, 0), 1.0);
    merge(scene, anchor, {held});
    scene.run(1.0);
    EXPECT_EQ(position(held), kvo::Vec3(1, 0, 0));
    EXPECT_EQ(held->getVelocity(), kvo::Vec3());
}

TEST(MergedBodyTest, LockedBodiesSwingAsOneBodyWithTheirSummedMassProperties)
{
    // Three locked bodies hung from a world hinge on the first: a compound pendulum of period
    // 2π √(I / (M g d)), with I the sum of the bodies' moments about the hinge, M their mass and
    // d the distance of their common centre of mass; they keep their places on it.
    Scene scene;
    scene.simulation->setTimeStep(1.0 / 240.0);
    const double start = 0.05;
    // Turned about y the negative way, the pendulum starts on the side of positive x.
    const kvo::Quat swing = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), -start);
    const kvo::AffineMatrix4x4 turn(swing, kvo::Vec3());
    const auto at = [&turn](double depth) { return turn.transformPoint(kvo::Vec3(0, 0, -depth)); };
    kvo::RigidBody* a = pointMass(scene, "a", at(0.5), 1.0);
    kvo::RigidBody* b = pointMass(scene, "b", at(1.0), 2.0);
    kvo::RigidBody* c = pointMass(scene, "c", at(1.5), 0.5);
    a->getFrame()->setLocalRotate(swing);
    b->getFrame()->setLocalRotate(swing);
    c->getFrame()->setLocalRotate(swing);
    merge(scene, a, {b, c});
    scene.assembly->add(new kvo::Hinge(a, frameAt(kvo::Vec3(0, 0, 0.5), zToY), nullptr,
                                       frameAt(kvo::Vec3(), zToY)));
    const auto offset = [a](const kvo::RigidBody* other) {
        return a->getFrame()->getMatrix().inverse().transformPoint(position(other));
    };
    const kvo::Vec3 bOnA = offset(b);
    const kvo::Vec3 cOnA = offset(c);
    // Times the swing crosses the vertical going the same way.
    std::vector<double> crossings;
    double previous = start;
    while (crossings.size() < 4) {
        scene.simulation->stepForward();
        const kvo::Vec3 p = position(b);
        const double angle = std::atan2(p.x, -p.z);
        if (previous > 0.0 && angle <= 0.0) {
            const double h = scene.simulation->getTimeStep();
            crossings.push_back(scene.simulation->getTimeStamp() - h * angle / (angle - previous));
        }
        previous = angle;
        ASSERT_LT(scene.simulation->getTimeStamp(), 60.0);
    }
    const double mass = 3.5;
    const double moment = 3 * 0.01 + 1.0 * 0.25 + 2.0 * 1.0 + 0.5 * 2.25;
    const double distance = (1.0 * 0.5 + 2.0 * 1.0 + 0.5 * 1.5) / mass;
    const double period = 2.0 * std::numbers::pi * std::sqrt(moment / (mass * g * distance));
    EXPECT_NEAR((crossings.back() - crossings.front()) / 3.0, period, 0.01 * period);
    EXPECT_LT((offset(b) - bOnA).length(), 1e-9);
    EXPECT_LT((offset(c) - cOnA).length(), 1e-9);
}

} // namespace
} // namespace kvoBullet::test
