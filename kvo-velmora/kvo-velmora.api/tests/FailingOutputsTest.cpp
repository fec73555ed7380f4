// Outputs that fail inside the step: the two-arm fixture with a joint source added to the left
// arm's robot output whose declared kind (its assignable `type`) is not the kind of value it
// sends. The model loads without an error; the robot output then cannot be made. It sends
// nothing and logs one error naming it, the step runs its remaining listeners, and every request
// on the link gets its one reply.

#include "QuorlSupport.h"
#include "SignalSupport.h"

#include "LoopbackSupport.h"
#include "kvoSDK/StepEventListener.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/QuorlAdapter.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using quorl::test::bytes;
using quorl::test::Client;
namespace Protobuf = quorl::protobuf;

// A joint source of the left arm's robot output: an output of `kind` on `source` declared to be
// of the kind numbered `type` (4 angle, 7 angular velocity, 9 torque).
struct MistypedSource {
    const char* what;
    const char* kind;
    const char* source;
    int type;
};

const std::vector<MistypedSource> mistypedSources = {
    {"a position declared an angle", "Physics3D.Signals.Position3DOutput", "link2", 4},
    {"a position declared a speed", "Physics3D.Signals.Position3DOutput", "link2", 7},
    {"a position declared a torque", "Physics3D.Signals.Position3DOutput", "link2", 9},
    {"an orientation declared an angle", "Physics3D.Signals.RPYOutput", "link2", 4},
    {"a velocity declared a torque", "Physics3D.Signals.LinearVelocity3DOutput", "link2", 9},
    {"an angle declared a speed", "Physics.Signals.AngleOutput", "joint1.mate", 7},
};

// The two-arm fixture with the source added to the left arm alone.
std::string mistypedArms(const MistypedSource& row)
{
    std::string text = testing::signalFixtureText(testing::twoArmsFixture);
    const std::string scene = "Scene is Physics3D.System:\n";
    const std::string left = "    left is Arm\n";
    const auto sceneAt = text.find(scene);
    const auto leftAt = text.find(left);
    EXPECT_NE(sceneAt, std::string::npos);
    EXPECT_NE(leftAt, std::string::npos);
    text.replace(leftAt, left.size(), "    left is MistypedArm\n");
    text.insert(sceneAt, "MistypedArm is Arm:\n"
                         "    mistyped is " +
                             std::string(row.kind) + ":\n        source: " + row.source +
                             "\n        type: " + std::to_string(row.type) +
                             "\n    output.joint_sources: [angle1, angle2, mistyped]\n\n");
    return text;
}

// Counts the step callbacks after the output listeners: at POST_STEP and at LAST_STEP.
class StepCounter : public kvoSDK::StepEventListener {
public:
    StepCounter()
        : kvoSDK::StepEventListener(POST_STEP | LAST_STEP)
    {}
    void post(const kvo::TimeStamp&) override { ++posts; }
    void last(const kvo::TimeStamp&) override { ++lasts; }
    int posts = 0;
    int lasts = 0;
};

// The mistyped arms stepped by the physics backend, read back by an output-signal listener and
// linked on an endpoint of their own.
struct MistypedArms {
    MistypedArms(const MistypedSource& row, const std::string& bundlePath)
        : arms(test::ModelText{mistypedArms(row)}, bundlePath, true)
    {
        arms.simulation->add(outputSignals.get(), OutputSignalListener::RECOMMENDED_PRIO);
        arms.simulation->add(counter.get(), 10);
        adapter.add_listeners(arms.simulation.get(), endpoint, arms.result.scene(), arms.queue,
                              outputs, outputSignals.get(), arms.simulation->getTimeStep(), true);
    }

    // Sends the request, runs frames until it was handled, and answers the reply.
    std::optional<std::string> exchange(const std::string& frame)
    {
        controller.send(frame);
        if (!test::handled(*adapter.made, 0.0, arms.simulation.get())) {
            ADD_FAILURE() << "the request was not handled";
            return std::nullopt;
        }
        return controller.receive();
    }

    // The robot output signals in the queue, by the name of their output.
    std::vector<std::string> robotSignals() const
    {
        std::vector<std::string> names;
        for (const auto& signal : outputs->getSignals()) {
            if (dynamic_cast<velmora::Robotics::Signals::RobotOutputSignal*>(signal.get())) {
                names.push_back(signal->source()->getName());
            }
        }
        return names;
    }

    test::LoadedFixture arms;
    std::shared_ptr<OutputSignalQueue> outputs = OutputSignalQueue::create();
    OutputSignalListenerRef outputSignals =
        new OutputSignalListener(arms.result.assembly().get(), arms.result.scene(), outputs);
    kvo::ref_ptr<StepCounter> counter = new StepCounter();
    quorl::test::TemporaryFolder folder;
    std::string endpoint = folder.ipcEndpoint("arms");
    test::ViewedAdapter adapter;
    Client controller{endpoint};
};

class FailingOutputsTest : public test::ApiTest {};

TEST_F(FailingOutputsTest, AMistypedJointSourceCostsItsRobotOutputAloneAndTheStepGoesOn)
{
    for (const MistypedSource& row : mistypedSources) {
        SCOPED_TRACE(row.what);
        MistypedArms model(row, bundlePath());
        velmora::log::LogCapture capture(spdlog::level::err);
        for (int step = 1; step <= 3; ++step) {
            EXPECT_NO_THROW(model.arms.simulation->stepForward());
            EXPECT_EQ(model.counter->posts, step);
            EXPECT_EQ(model.counter->lasts, step);
        }
        const auto errors = capture.texts();
        ASSERT_EQ(errors.size(), 3u);
        for (const std::string& error : errors) {
            EXPECT_EQ(error.rfind("Output Scene.left.output sends nothing: ", 0), 0u) << error;
        }
        EXPECT_EQ(model.robotSignals(), std::vector<std::string>{"Scene.right.output"});
    }
}

TEST_F(FailingOutputsTest, EveryRequestOnTheLinkIsAnsweredWithTheOtherArmsSensors)
{
    const std::string control =
        test::controlFrame("objects { key: 'right' value { values: [1, 0, 0] } }");
    for (const MistypedSource& row : mistypedSources) {
        SCOPED_TRACE(row.what);
        MistypedArms model(row, bundlePath());
        velmora::log::LogCapture capture(spdlog::level::err);
        for (const std::string& request : {control, bytes("08 06"), control}) {
            const auto reply = model.exchange(request);
            ASSERT_TRUE(reply);
            Protobuf::SensorMessage sensors;
            ASSERT_TRUE(sensors.ParseFromString(*reply));
            EXPECT_EQ(sensors.messagetype(), Protobuf::SensorMessageType);
            EXPECT_EQ(sensors.objects().count("left"), 0u);
            EXPECT_EQ(sensors.objects().count("right"), 1u);
        }
        EXPECT_EQ(model.counter->lasts, 2);
        EXPECT_EQ(capture.texts().size(), 3u);
    }
}

} // namespace
} // namespace kvovelmora
