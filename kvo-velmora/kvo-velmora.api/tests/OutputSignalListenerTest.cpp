// The output-signal listener itself: what it reports when built on what it cannot reach, how it
// refills its queue, its robot outputs, like-named drive-train parts of two systems, and the
// operations its readings share (the World connector, the Euler angles of a rotation, observer
// frames found by their connector's body).

#include "SignalSupport.h"

#include "kvo/EulerAngles.h"
#include "kvo/Hinge.h"
#include "kvoDriveTrain/Gear.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Math/Quat.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics/Signals/Vec3Value.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Signals/MateConnector/Output.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;

class OutputSignalListenerTest : public test::ApiTest {};

// A scene of one hinge and its angle output.
const test::EvaluatedModel& hingeScene()
{
    static const test::EvaluatedModel model("Scene is Physics3D.System:\n"
                                            "    hinge is Physics3D.Interactions.Hinge\n"
                                            "    shaft is DriveTrain.Shaft\n"
                                            "    angle is Physics.Signals.AngleOutput:\n"
                                            "        source: hinge\n"
                                            "    shaft_angle is Physics.Signals.AngleOutput:\n"
                                            "        source: shaft\n",
                                            "Scene");
    return model;
}

// A null assembly and one without the power line are each reported once when the listener is
// built; the listener is built all the same and serves what it reaches: without the power line
// the hinge is read, the shaft on the power line is not found.
TEST_F(OutputSignalListenerTest, WhatItCannotReachIsReportedAndTheRestServed)
{
    struct Case {
        const char* title;
        bool withAssembly;
        bool withPowerLine;
        std::vector<std::string> built;
        std::vector<std::string> synced;
        std::size_t signals;
    };
    const Case cases[] = {
        {"no assembly",
         false,
         false,
         {"OutputSignalListener created with null assembly"},
         {"Corrupt simulation unable to process output for Scene.angle",
          "Corrupt simulation unable to process output for Scene.shaft_angle"},
         0},
        {"no power line",
         true,
         false,
         {"OutputSignalListener created with invalid assembly missing VelmoraPowerLine"},
         {"Corrupt simulation unable to process output for Scene.shaft_angle"},
         1},
        {"both", true, true, {}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::HandBuiltEngine engine("Scene", c.withPowerLine);
        engine.member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr);
        engine.part<kvoPowerLine::RotationalUnit>("shaft");
        const auto queue = OutputSignalQueue::create();
        velmora::log::LogCapture built(spdlog::level::warn);
        const OutputSignalListenerRef listener = new OutputSignalListener(
            c.withAssembly ? engine.assembly.get() : nullptr, hingeScene().root(), queue);
        EXPECT_EQ(built.texts(), c.built);
        EXPECT_EQ(listener->getName(), kvo::Name("OutputSignalListener"));
        EXPECT_EQ(listener->getPowerLine() != nullptr, c.withAssembly && c.withPowerLine);
        velmora::log::LogCapture synced(spdlog::level::warn);
        listener->syncOutputSignals();
        EXPECT_EQ(synced.texts(), c.synced);
        EXPECT_EQ(queue->size(), c.signals);
    }
}

// Every call starts from an empty queue: what a reader left in it is gone, also for a scene
// without outputs; a listener without a queue does nothing.
TEST_F(OutputSignalListenerTest, EachCallLeavesExactlyItsOwnSignals)
{
    test::HandBuiltEngine engine("Scene");
    engine.member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr);
    engine.part<kvoPowerLine::RotationalUnit>("shaft");
    const test::EvaluatedModel empty("Scene is Physics3D.System\n", "Scene");
    const auto stale = Signals::ValueOutputSignal::from_angle(1.0, nullptr);
    for (const auto* scene : {&empty, &hingeScene()}) {
        const auto queue = OutputSignalQueue::create();
        const OutputSignalListenerRef listener =
            new OutputSignalListener(engine.assembly.get(), scene->root(), queue);
        queue->send(stale);
        queue->send(stale);
        listener->post(0.0);
        EXPECT_EQ(queue->size(), scene == &empty ? 0u : 2u);
        for (const auto& signal : queue->getSignals()) {
            EXPECT_NE(signal, stale);
        }
    }
    const OutputSignalListenerRef withoutQueue =
        new OutputSignalListener(engine.assembly.get(), hingeScene().root(), nullptr);
    withoutQueue->syncOutputSignals();
}

// An output that is a field of two collected objects (a sub-system's own output, given to the
// scene as a field of its own, which model text cannot write) is in the list twice and sent
// twice, once for each object that holds it.
TEST_F(OutputSignalListenerTest, AnOutputHeldByTwoObjectsIsSentTwice)
{
    const test::EvaluatedModel scene("Holder is Physics3D.System:\n"
                                     "    hinge is Physics3D.Interactions.Hinge\n"
                                     "    angle is Physics.Signals.AngleOutput:\n"
                                     "        source: hinge\n"
                                     "Scene is Physics3D.System:\n"
                                     "    holder is Holder\n",
                                     "Scene");
    const auto held = scene.member<Signals::Output>("holder.angle");
    scene.root()->setDynamic("again", velmora::Core::Any(held));
    test::HandBuiltEngine engine("Scene");
    engine.member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr);
    const auto queue = OutputSignalQueue::create();
    const OutputSignalListenerRef listener =
        new OutputSignalListener(engine.assembly.get(), scene.root(), queue);
    const auto& outputs = listener->getOutputs();
    EXPECT_EQ(std::count(outputs.begin(), outputs.end(), held), 2);
    // The hinge's own declared outputs have no source and send nothing.
    listener->syncOutputSignals();
    const auto signals = queue->getSignals();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0]->source(), held);
    EXPECT_EQ(signals[1]->source(), held);
}

// Robot outputs come after every value signal, one per robot output, a disabled one too, each
// gathering the value signals of its own arm.
TEST_F(OutputSignalListenerTest, RobotOutputsAreSentEvenWhenDisabled)
{
    test::LoadedFixture model(testing::twoArmsFixture, bundlePath());
    model.member("left.output")->setDynamic("enabled", velmora::Core::Any(false));
    const auto queue = OutputSignalQueue::create();
    const OutputSignalListenerRef listener =
        new OutputSignalListener(model.result.assembly().get(), model.result.scene(), queue);
    listener->syncOutputSignals();
    const auto signals = queue->getSignals();
    ASSERT_EQ(signals.size(), 8u);
    for (std::size_t i = 6; i < 8; ++i) {
        const auto robot =
            std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotOutputSignal>(signals[i]);
        ASSERT_NE(robot, nullptr);
        EXPECT_EQ(robot->angles().size(), 2u);
        EXPECT_EQ(robot->object_values().size(), 1u);
    }
    EXPECT_EQ(signals[6]->source(), model.member("left.output"));
    EXPECT_EQ(signals[7]->source(), model.member("right.output"));
}

// The World connector is the shared one of that name without an owner; a connector named like
// it but held by a body is not.
TEST_F(OutputSignalListenerTest, TheWorldConnectorIsTheOwnerlessOneOfItsName)
{
    const test::EvaluatedModel scene(
        "Scene is Physics3D.System:\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        tip is Physics3D.Charges.MateConnector\n"
        "    at_world is Physics3D.Signals.MateConnector.PositionOutput\n",
        "Scene");
    const auto world =
        scene.member<velmora::Physics3D::Signals::MateConnector::Output>("at_world")->source();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(isWorldConnector(world));
    const auto tip = scene.member("body.tip");
    EXPECT_FALSE(isWorldConnector(tip));
    const std::string tipName = tip->getName();
    tip->setName("Physics3D.Charges.World");
    EXPECT_FALSE(isWorldConnector(tip));
    tip->setName(tipName);
    world->setName("Physics3D.Charges.World ");
    EXPECT_FALSE(isWorldConnector(world));
    world->setName("Physics3D.Charges.World");
    EXPECT_FALSE(isWorldConnector(nullptr));
}

// The engine's Euler angles of every order, given back to the Math bundle's rotation of that
// order, make the same rotation; for rotations about the static Z, Y, X axes they are the angles
// the rotation was made of; and the RPY of a rotation, given to Math.Quat.from_euler_angles_zyxs,
// makes it again.
TEST_F(OutputSignalListenerTest, EulerAnglesAndTheMathRotationsAgreeBothWays)
{
    const auto sameRotation = [](const velmora::Math::Quat& a, const velmora::Math::Quat& b) {
        const double dot = a.x() * b.x() + a.y() * b.y() + a.z() * b.z() + a.w() * b.w();
        return std::abs(std::abs(dot) - 1.0) < 1e-12;
    };
    const double angleSets[][3] = {{0.3, -0.7, 1.1}, {2.5, 1.2, -3.0}, {-0.1, 0.4, 0.2}};
    for (int order = 0; order < 24; ++order) {
        SCOPED_TRACE(order);
        for (const auto& t : angleSets) {
            const auto q = velmora::Math::Quat::from_euler_angles_ordered(t[0], t[1], t[2], order);
            const kvo::EulerAngles angles(kvo::Quat(q->x(), q->y(), q->z(), q->w()),
                                          static_cast<kvo::EulerConvention::Convention>(order));
            EXPECT_TRUE(sameRotation(*q, *velmora::Math::Quat::from_euler_angles_ordered(
                                             angles[0], angles[1], angles[2], order)));
            if (order == kvo::EulerConvention::ZYXs) {
                EXPECT_NEAR(angles[0], t[0], 1e-12);
                EXPECT_NEAR(angles[1], t[1], 1e-12);
                EXPECT_NEAR(angles[2], t[2], 1e-12);
            }
        }
    }
    for (const kvo::Quat& rotation : {kvo::Quat::fromAxisAngle({1, 2, 3}, 0.8),
                                      kvo::Quat::fromAxisAngle({0, 1, 0}, -1.2), kvo::Quat()}) {
        const auto rpy = toRpy(rotation);
        const auto back = velmora::Math::Quat::from_euler_angles_zyxs(rpy->x(), rpy->y(), rpy->z());
        const double sign = back->w() < 0 ? -1.0 : 1.0;
        EXPECT_NEAR(sign * back->x(), rotation.x, 1e-12);
        EXPECT_NEAR(sign * back->y(), rotation.y, 1e-12);
        EXPECT_NEAR(sign * back->z(), rotation.z, 1e-12);
        EXPECT_NEAR(sign * back->w(), rotation.w, 1e-12);
    }
}

// Like-named connectors of two bodies each read their own frame; a name that the assembly does
// not hold is reported without the call's location.
TEST_F(OutputSignalListenerTest, LikeNamedConnectorsReadTheFramesOnTheirOwnBodies)
{
    const Result result = load_from_string(simulation.get(), R"(Cart is Physics3D.Bodies.RigidBody:
    inertia.mass: 1.0
    inertia.tensor: Math.Matrix3x3.diag(0.1, 0.1, 0.1)
    tip is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, 1)

Scene is Physics3D.System:
    cart is Cart
    trailer is Cart:
        kinematics.local_transform.position: Math.Vec3.from_xyz(5, 0, 0)
    cart_tip is Physics3D.Signals.MateConnector.PositionOutput:
        source: cart.tip
    trailer_tip is Physics3D.Signals.MateConnector.PositionOutput:
        source: trailer.tip
)",
                                           bundlePath());
    ASSERT_TRUE(result.errors().empty());
    const auto queue = OutputSignalQueue::create();
    const OutputSignalListenerRef listener =
        new OutputSignalListener(result.assembly().get(), result.scene(), queue);
    listener->syncOutputSignals();
    std::vector<double> xs;
    for (const auto& signal : queue->getSignals()) {
        const auto* value = dynamic_cast<const Signals::ValueOutputSignal*>(signal.get());
        ASSERT_NE(value, nullptr);
        xs.push_back(std::dynamic_pointer_cast<Signals::Vec3Value>(value->value())->value()->x());
    }
    EXPECT_EQ(xs, (std::vector<double>{0.0, 5.0}));

    velmora::log::LogCapture capture(spdlog::level::warn);
    const test::EvaluatedModel other("Scene is Physics3D.System:\n"
                                     "    ghost is Physics3D.Charges.MateConnector\n",
                                     "Scene");
    EXPECT_EQ(findObserverFrame(*other.member("ghost"), result.assembly().get()), nullptr);
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"Could not find observer frame with name ghost"});
}

// The like-named gears of two drive trains on the one power line: each ratio output reads the
// gear of its own system.
TEST_F(OutputSignalListenerTest, LikeNamedDriveTrainPartsAreReadInTheirOwnSystems)
{
    test::LoadedFixture model(testing::likeDriveTrainsFixture, bundlePath());
    const auto outputs = OutputSignalQueue::create();
    const OutputSignalListenerRef listener(
        new OutputSignalListener(model.result.assembly().get(), model.result.scene(), outputs));
    const kvoPowerLine::PowerLine& powerLine = *findPowerLine(*model.result.assembly());
    const std::pair<std::string, double> ratios[] = {{"front", 2.0}, {"rear", 3.0}};
    for (const auto& [drive, ratio] : ratios) {
        auto* gear = dynamic_cast<kvoDriveTrain::Gear*>(
            findConnector(powerLine.getConnectors(), drive + ".gear").get());
        ASSERT_NE(gear, nullptr) << drive;
        gear->setGearRatio(ratio);
    }
    listener->syncOutputSignals();
    for (const auto& [drive, ratio] : ratios) {
        const auto output = model.member<Signals::Output>(drive + ".ratio_out");
        const auto signals = outputs->getSignals();
        const auto found = std::find_if(signals.begin(), signals.end(), [&](const auto& signal) {
            return signal->source() == output;
        });
        ASSERT_NE(found, signals.end()) << drive;
        const auto* value = dynamic_cast<Signals::ValueOutputSignal&>(**found).value().get();
        EXPECT_EQ(dynamic_cast<const Signals::RealValue&>(*value).value(), ratio) << drive;
    }
}

} // namespace
} // namespace kvovelmora
