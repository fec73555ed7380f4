// Input signals kept after the model they were made from is dropped: the input stays with the
// signal, but the systems that name its source's engine objects went with the model, and so did
// the source of an input that named its own holder. The listener says that the signal's model is
// gone, rather than that the simulation is corrupt or the source missing.

#include "SignalSupport.h"

#include "kvo/RigidBody.h"
#include "kvo/TargetSpeedController.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/Vec3InputSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;
using test::HandBuiltEngine;

// Inputs that name their holder as the source (held weakly, as an owner is), and one that names
// a sibling (held strongly).
constexpr const char* droppedRig = R"(Rig is Physics3D.System:
    rotary is Physics3D.Interactions.RotationalVelocityMotor:
        target_angular_velocity_input.source: rotary
    torque is Physics3D.Interactions.TorqueMotor:
        min_effort: -5.0
        max_effort: 5.0
        torque_input.source: torque
    body is Physics3D.Bodies.RigidBody:
        linear_velocity_world_input.source: body
    rotary_in is Physics.Signals.AngularVelocity1DInput:
        source: rotary
)";

struct DroppedCase {
    const char* title;
    const char* input;
    bool vector;
};

TEST(DroppedModelSignalsTest, ASignalSentAfterItsModelIsGoneSaysSo)
{
    const std::vector<DroppedCase> cases{
        {"a velocity motor's own input", "rotary.target_angular_velocity_input", false},
        {"a torque motor's own input", "torque.torque_input", false},
        {"a body's own velocity input", "body.linear_velocity_world_input", true},
        {"an input beside its source", "rotary_in", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HandBuiltEngine engine("Rig");
        auto* rotary = engine.controller<kvo::TargetSpeedController>("rotary");
        engine.controller<kvo::TargetSpeedController>("torque");
        engine.member<kvo::RigidBody>("body");
        test::ListenedEngine listened(engine.assembly.get());
        auto model = std::make_unique<test::EvaluatedModel>(droppedRig, "Rig");
        const auto input = model->member<Signals::Input>(c.input);
        const InputSignalPtr signal =
            c.vector ? InputSignalPtr(Signals::Vec3InputSignal::create(
                           velmora::Math::Vec3::from_xyz(1, 2, 3), input))
                     : InputSignalPtr(Signals::RealInputSignal::create(1.5, input));
        {
            // While the model lives, the signal is applied.
            velmora::log::LogCapture capture(spdlog::level::warn);
            listened.step(signal);
            EXPECT_EQ(capture.texts(), std::vector<std::string>{});
        }
        rotary->setSpeed(0.0);
        model.reset();
        velmora::log::LogCapture capture(spdlog::level::warn);
        listened.step(signal);
        EXPECT_EQ(capture.texts(),
                  std::vector<std::string>{"Input signal for Rig." + std::string(c.input) +
                                           " sent after its model is gone"});
        EXPECT_EQ(rotary->getSpeed(), 0.0);
    }
}

} // namespace
} // namespace kvovelmora
