// The output-signal listener's readings, case by case: every kind of output on every kind of
// source, with the engine object it reads found, missing, or the source of a kind the output
// does not serve; the signals it sends and the exact log lines it writes.

#include "SignalSupport.h"

#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/Prismatic.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/Gear.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "kvovelmora/OutputSignalListener.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/IntValue.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics/Signals/Vec3Value.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;
using test::HandBuiltEngine;

// The rig of every output source (data/OutputRig.velmora), evaluated once.
const test::EvaluatedModel& outputRig()
{
    static const test::EvaluatedModel model(
        test::textOfFile(VELMORA_TEST_DATA_DIR "/OutputRig.velmora"), "Rig");
    return model;
}

// A number rounded to 12 decimals, so that rounding errors of the engine's conversions and
// "-0" read as the plain value.
double rounded(double value)
{
    return std::round(value * 1e12) / 1e12 + 0.0;
}

// "<value class> <value>" of a value signal, numbers rounded.
std::string textOfSignal(const Signals::OutputSignal& signal)
{
    const auto* valueSignal = dynamic_cast<const Signals::ValueOutputSignal*>(&signal);
    if (!valueSignal || !valueSignal->value()) {
        return "no value";
    }
    const auto& value = *valueSignal->value();
    std::string kind = value.getTypeNames().back();
    kind = kind.substr(kind.rfind(':') + 1);
    if (const auto* real = dynamic_cast<const Signals::RealValue*>(&value)) {
        return fmt::format("{} {:.9g}", kind, rounded(real->value()));
    }
    if (const auto* boolean = dynamic_cast<const Signals::BoolValue*>(&value)) {
        return fmt::format("{} {}", kind, boolean->value());
    }
    if (const auto* integer = dynamic_cast<const Signals::IntValue*>(&value)) {
        return fmt::format("{} {}", kind, integer->value());
    }
    if (const auto* vector = dynamic_cast<const Signals::Vec3Value*>(&value)) {
        const auto& v = *vector->value();
        return fmt::format("{} {:.9g} {:.9g} {:.9g}", kind, rounded(v.x()), rounded(v.y()),
                           rounded(v.z()));
    }
    return kind;
}

// What one call sent and logged.
struct Served {
    std::vector<std::string> signals;
    std::vector<std::string> logs;
};

// Serves the rig's output at the path, enabled alone, once from the engine's assembly: the
// signals sent (each checked to name the output as its source) and the lines logged at warning
// level and above.
Served serveOutput(const std::string& path, kvoSDK::Assembly* assembly)
{
    const auto output = outputRig().member<Signals::Output>(path);
    output->setDynamic("enabled", velmora::Core::Any(true));
    const auto queue = OutputSignalQueue::create();
    const OutputSignalListenerRef listener =
        new OutputSignalListener(assembly, outputRig().root(), queue);
    Served served;
    {
        velmora::log::LogCapture capture(spdlog::level::warn);
        listener->syncOutputSignals();
        served.logs = capture.texts();
    }
    output->setDynamic("enabled", velmora::Core::Any(false));
    for (const auto& signal : queue->getSignals()) {
        EXPECT_EQ(signal->source(), output) << path;
        served.signals.push_back(textOfSignal(*signal));
    }
    return served;
}

std::string corruptOutput(const std::string& output)
{
    return "Corrupt simulation unable to process output for Rig." + output;
}

std::string connectorMissing(const std::string& source)
{
    return "No kvo power line connector mapped from interaction name: Rig." + source;
}

std::string frameMissing(const std::string& name)
{
    return "Could not find observer frame with name " + name;
}

std::string unsupported(const std::string& outputClass, const std::string& output,
                        const std::string& declared)
{
    return "Physics::Signals::" + outputClass + ": Rig." + output +
           " does not support the type of the source. " + declared +
           " This error should have been found by VelmoraToKvoMapper.";
}

// A body "body" at (1, 2, 3), turned by 0.1, 0.2, 0.3 about the static Z, Y, X axes, moving
// and turning, with the frames "tip" at (1, 0, 0) and "base" at (0, 1, 0) on it.
kvo::RigidBody* movingBody(HandBuiltEngine& engine, bool withBase = true)
{
    auto* body = engine.member<kvo::RigidBody>("body");
    const kvo::Quat turn = kvo::Quat::fromAxisAngle({1, 0, 0}, 0.3) *
                           kvo::Quat::fromAxisAngle({0, 1, 0}, 0.2) *
                           kvo::Quat::fromAxisAngle({0, 0, 1}, 0.1);
    body->setLocalTransform(kvo::AffineMatrix4x4(turn, kvo::Vec3(1, 2, 3)));
    body->setVelocity({1, 0, 0});
    body->setAngularVelocity({0, 0, 2});
    body->setAcceleration({0, 0, -1});
    body->setAngularAcceleration({0, 0, 1});
    const auto addFrame = [&](const char* name, const kvo::Vec3& at) {
        kvo::ObserverFrameRef frame =
            new kvo::ObserverFrame(body, kvo::AffineMatrix4x4(kvo::Quat(), at));
        frame->setName(kvo::Name(name));
        engine.assembly->add(frame.get());
    };
    addFrame("tip", {1, 0, 0});
    if (withBase) {
        addFrame("base", {0, 1, 0});
    }
    return body;
}

// A torque converter "converter" between two shafts turning at the speeds given.
kvoDriveTrain::TorqueConverter* converterBetween(HandBuiltEngine& engine, double input,
                                                 double output)
{
    auto* converter = engine.part<kvoDriveTrain::TorqueConverter>("converter");
    auto* in = engine.part<kvoPowerLine::RotationalUnit>("in");
    auto* out = engine.part<kvoPowerLine::RotationalUnit>("out");
    in->setAngularVelocity(input);
    out->setAngularVelocity(output);
    in->connect(converter);
    converter->connect(out);
    return converter;
}

struct OutputCase {
    const char* output;
    // Builds the engine objects the case reads.
    std::function<void(HandBuiltEngine&)> build;
    std::vector<std::string> signals;
    std::vector<std::string> logs;
};

void expectServed(const std::vector<OutputCase>& cases)
{
    for (const OutputCase& row : cases) {
        SCOPED_TRACE(row.output);
        HandBuiltEngine engine("Rig");
        row.build(engine);
        const Served served = serveOutput(row.output, engine.assembly.get());
        EXPECT_EQ(served.signals, row.signals);
        EXPECT_EQ(served.logs, row.logs);
    }
}

void addNothing(HandBuiltEngine&) {}

class OutputReadingsTest : public test::ApiTest {};

// Every row with its engine object found: the value read, with the value kind of the output.
TEST_F(OutputReadingsTest, EachKindReadsItsEngineObject)
{
    const std::vector<OutputCase> cases = {
        {"locked_up",
         [](auto& e) {
             e.template part<kvoDriveTrain::TorqueConverter>("converter")->enableLockUp(true);
         },
         {"BoolValue true"},
         {}},
        {"engaged",
         [](auto& e) { e.template part<kvoDriveTrain::DryClutch>("auto_clutch")->setEngage(true); },
         {"BoolValue true"},
         {}},
        {"activated",
         [](auto& e) {
             auto* gripper =
                 e.template member<kvoModel::SuctionGripper>("gripper", new kvo::RigidBody());
             gripper->setVacuumSystem(new kvoModel::VacuumSystem(0.5));
             gripper->getVacuumSystem()->setEnablePump(true);
         },
         {"BoolValue true"},
         {}},
        {"hinge_enabled",
         [](auto& e) {
             e.template member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr)
                 ->setEnable(false);
         },
         {"BoolValue false"},
         {}},
        {"spring_enabled",
         [](auto& e) { e.template controller<kvo::LockController>("spring"); },
         {"BoolValue true"},
         {}},
        {"force_force",
         [](auto& e) {
             e.template controller<kvo::TargetSpeedController>("force")->setCurrentForce(2.5);
         },
         {"Force1DValue 2.5"},
         {}},
        {"engaging",
         [](auto& e) {
             e.template part<kvoDriveTrain::DryClutch>("auto_clutch")->setEngageTimeConstant(0.25);
         },
         {"DurationValue 0.25"},
         {}},
        {"disengaging",
         [](auto& e) {
             e.template part<kvoDriveTrain::DryClutch>("auto_clutch")
                 ->setDisengageTimeConstant(0.75);
         },
         {"DurationValue 0.75"},
         {}},
        {"hinge_angle",
         [](auto& e) {
             e.template member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr)
                 ->setCurrentState(0.5, 1.5);
         },
         {"AngleValue 0.5"},
         {}},
        {"shaft_angle",
         [](auto& e) { e.template part<kvoPowerLine::RotationalUnit>("shaft")->setAngle(1.25); },
         {"AngleValue 1.25"},
         {}},
        {"spring_angle",
         [](auto& e) { e.template controller<kvo::LockController>("spring")->setPosition(0.3); },
         {"AngleValue 0.3"},
         {}},
        {"torque_torque",
         [](auto& e) {
             e.template controller<kvo::TargetSpeedController>("torque")->setCurrentForce(-1.5);
         },
         {"Torque1DValue -1.5"},
         {}},
        {"rotary_torque",
         [](auto& e) {
             e.template controller<kvo::TargetSpeedController>("rotary")->setCurrentForce(3);
         },
         {"Torque1DValue 3"},
         {}},
        {"range_torque",
         [](auto& e) { e.template controller<kvo::RangeController>("range")->setCurrentForce(-4); },
         {"Torque1DValue -4"},
         {}},
        {"shaft_motor_torque",
         [](auto& e) {
             auto* unit = e.template part<kvoPowerLine::RotationalUnit>("shaft");
             e.template member<kvoDriveTrain::VelocityConstraint>("shaft_motor", unit)
                 ->getElementaryConstraint(0)
                 ->setCurrentForce(4.5);
         },
         {"Torque1DValue 4.5"},
         {}},
        {"gear_torque",
         [](auto& e) {
             e.template part<kvoDriveTrain::Gear>("gear")
                 ->getConstraint()
                 ->getElementaryConstraint()
                 ->setCurrentForce(7);
         },
         {"Torque1DValue 7"},
         {}},
        // An automatic clutch is a manual clutch.
        {"clutch_torque",
         [](auto& e) {
             e.template part<kvoDriveTrain::DryClutch>("auto_clutch")
                 ->getConstraint()
                 ->getElementaryConstraint()
                 ->setCurrentForce(-2);
         },
         {"Torque1DValue -2"},
         {}},
        {"engine_torque",
         [](auto& e) {
             e.template part<kvoDriveTrain::CombustionEngine>("engine")->setOutputTorque(120);
         },
         {"Torque1DValue 120"},
         {}},
        // Before any torque input the drive-train motor's torque is 0.
        {"drive_torque", addNothing, {"Torque1DValue 0"}, {}},
        {"slider_position",
         [](auto& e) {
             e.template member<kvo::Prismatic>("slider", nullptr, nullptr, nullptr, nullptr)
                 ->setCurrentState(0.2, 0.4);
         },
         {"DistanceValue 0.2"},
         {}},
        {"slider_spring_position",
         [](auto& e) {
             e.template controller<kvo::LockController>("slider_spring")->setPosition(0.05);
         },
         {"DistanceValue 0.05"},
         {}},
        {"hinge_speed",
         [](auto& e) {
             e.template member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr)
                 ->setCurrentState(0.5, 1.5);
         },
         {"AngularVelocity1DValue 1.5"},
         {}},
        {"shaft_speed",
         [](auto& e) {
             e.template part<kvoPowerLine::RotationalUnit>("shaft")->setAngularVelocity(3);
         },
         {"AngularVelocity1DValue 3"},
         {}},
        {"shaft_motor_speed",
         [](auto& e) {
             auto* unit = e.template part<kvoPowerLine::RotationalUnit>("shaft");
             e.template member<kvoDriveTrain::VelocityConstraint>("shaft_motor", unit)
                 ->setTargetVelocity(2);
         },
         {"AngularVelocity1DValue 2"},
         {}},
        {"slider_speed",
         [](auto& e) {
             e.template member<kvo::Prismatic>("slider", nullptr, nullptr, nullptr, nullptr)
                 ->setCurrentState(0.2, 0.4);
         },
         {"Velocity1DValue 0.4"},
         {}},
        {"clutch_fraction",
         [](auto& e) { e.template part<kvoDriveTrain::DryClutch>("clutch")->setFraction(0.6); },
         {"FractionValue 0.6"},
         {}},
        {"gear_fraction",
         [](auto& e) { e.template part<kvoDriveTrain::Gear>("gear", 2.5); },
         {"FractionValue 2.5"},
         {}},
        {"converter_ratio",
         [](auto& e) { converterBetween(e, 10, 5); },
         {"AngularVelocity1DValue 0.5"},
         {}},
        // An input shaft standing still gives the ratio 0.
        {"converter_ratio",
         [](auto& e) { converterBetween(e, 0, 5); },
         {"AngularVelocity1DValue 0"},
         {}},
        {"clutch_slip",
         [](auto& e) { e.template part<kvoDriveTrain::DryClutch>("clutch")->setSlip(0.125); },
         {"AngularVelocity1DValue 0.125"},
         {}},
        {"body_position", [](auto& e) { movingBody(e); }, {"Position3DValue 1 2 3"}, {}},
        {"body_rpy", [](auto& e) { movingBody(e); }, {"RPYvalue 0.1 0.2 0.3"}, {}},
        {"body_velocity", [](auto& e) { movingBody(e); }, {"Velocity3DValue 1 0 0"}, {}},
        {"body_spin", [](auto& e) { movingBody(e); }, {"AngularVelocity3DValue 0 0 2"}, {}},
        // Both frames on one body: nothing moves relative to the other.
        {"tip_velocity", [](auto& e) { movingBody(e); }, {"Velocity3DValue 0 0 0"}, {}},
        {"tip_spin", [](auto& e) { movingBody(e); }, {"AngularVelocity3DValue 0 0 0"}, {}},
        {"pump",
         [](auto& e) {
             e.template part<kvoDriveTrain::TorqueConverter>("converter")->setPumpTorque(8);
         },
         {"Torque1DValue -8"},
         {}},
        {"turbine",
         [](auto& e) {
             e.template part<kvoDriveTrain::TorqueConverter>("converter")->setTurbineTorque(6);
         },
         {"Torque1DValue 6"},
         {}},
        // One signal per torque converter of the name.
        {"turbine",
         [](auto& e) {
             e.template part<kvoDriveTrain::TorqueConverter>("converter")->setTurbineTorque(6);
             e.template part<kvoDriveTrain::Gear>("converter");
             e.template part<kvoDriveTrain::TorqueConverter>("converter")->setTurbineTorque(5);
         },
         {"Torque1DValue 6", "Torque1DValue 5"},
         {}},
    };
    expectServed(cases);
}

// A gear-box output reads the engine gear minus the model's two reverse gears.
TEST_F(OutputReadingsTest, AGearBoxReadsItsGearNumberWithReverseGearsNegative)
{
    for (const auto& [gear, number] : {std::pair{0, "IntValue -2"}, std::pair{1, "IntValue -1"},
                                       std::pair{2, "IntValue 0"}, std::pair{4, "IntValue 2"}}) {
        expectServed({{"gear_number",
                       [gear = gear](auto& e) {
                           auto* box = e.template part<kvoDriveTrain::GearBox>("gear_box");
                           box->setGearRatios({-3.5, -4.0, 3.8, 2.1, 1.4});
                           box->setGear(gear);
                       },
                       {number},
                       {}}});
    }
}

// The mate-connector outputs read the tip's frame, in world terms, or seen from the base's frame.
TEST_F(OutputReadingsTest, MateConnectorOutputsReadTheirFrameInTheWorldOrFromAnother)
{
    // The tip, at (1, 0, 0) of the body turned by `turn`, and the base at (0, 1, 0).
    const kvo::Quat turn = kvo::Quat::fromAxisAngle({1, 0, 0}, 0.3) *
                           kvo::Quat::fromAxisAngle({0, 1, 0}, 0.2) *
                           kvo::Quat::fromAxisAngle({0, 0, 1}, 0.1);
    const kvo::AffineMatrix4x4 pose(turn, kvo::Vec3(1, 2, 3));
    const kvo::Vec3 tip = pose.transformPoint({1, 0, 0});
    const kvo::Vec3 arm = pose.transformVector({1, 0, 0});
    // a + alpha x r + w x (w x r), with w = (0, 0, 2), alpha = (0, 0, 1), a = (0, 0, -1).
    const kvo::Vec3 acceleration(-arm.y - 4 * arm.x, arm.x - 4 * arm.y, -1);
    const auto vector = [](const char* kind, const kvo::Vec3& v) {
        return fmt::format("{} {:.9g} {:.9g} {:.9g}", kind, rounded(v.x), rounded(v.y),
                           rounded(v.z));
    };
    expectServed({
        {"tip_position", [](auto& e) { movingBody(e); }, {vector("Position3DValue", tip)}, {}},
        {"tip_position_from_base", [](auto& e) { movingBody(e); }, {"Position3DValue 1 -1 0"}, {}},
        {"tip_rpy", [](auto& e) { movingBody(e); }, {"RPYvalue 0.1 0.2 0.3"}, {}},
        {"tip_angular_acceleration",
         [](auto& e) { movingBody(e); },
         {"AngularAcceleration3DValue 0 0 1"},
         {}},
        {"tip_acceleration",
         [](auto& e) { movingBody(e); },
         {vector("Acceleration3DValue", acceleration)},
         {}},
        // Without the base's frame: its line, and no value seen from it, but the linear velocity's
        // zero vector.
        {"tip_position_from_base",
         [](auto& e) { movingBody(e, false); },
         {},
         {frameMissing("base")}},
        {"tip_velocity",
         [](auto& e) { movingBody(e, false); },
         {"Velocity3DValue 0 0 0"},
         {frameMissing("base")}},
        {"tip_spin", [](auto& e) { movingBody(e, false); }, {}, {frameMissing("base")}},
    });
}

// Every row with its engine object missing: the row's message, after the connector lookup's
// own line, and nothing sent, but the linear velocity's zero vector.
TEST_F(OutputReadingsTest, EachKindReportsItsMissingEngineObject)
{
    const auto missing = [](const char* output, std::vector<std::string> logs,
                            std::vector<std::string> signals = {}) {
        return OutputCase{output, addNothing, std::move(signals), std::move(logs)};
    };
    expectServed({
        missing("locked_up", {connectorMissing("converter"), corruptOutput("locked_up")}),
        missing("engaged", {connectorMissing("auto_clutch"), corruptOutput("engaged")}),
        missing("activated", {corruptOutput("activated")}),
        missing("hinge_enabled", {corruptOutput("hinge_enabled")}),
        missing("gear_number", {connectorMissing("gear_box"), corruptOutput("gear_number")}),
        missing("force_force",
                {"Source of force: Rig.force is not mapped to KVO secondary constraint."}),
        missing("engaging",
                {connectorMissing("auto_clutch"),
                 "Source of duration: Rig.auto_clutch is not mapped to KVO Powerline connector."}),
        missing("hinge_angle", {corruptOutput("hinge_angle")}),
        missing("shaft_angle", {corruptOutput("shaft_angle")}),
        missing("spring_angle", {corruptOutput("spring_angle")}),
        missing("torque_torque",
                {"Source of torque: Rig.torque is not mapped to KVO secondary constraint."}),
        missing("shaft_motor_torque", {}),
        missing("gear_torque", {connectorMissing("gear"), corruptOutput("gear_torque")}),
        missing("engine_torque", {corruptOutput("engine_torque")}),
        missing("slider_position", {corruptOutput("slider_position")}),
        missing("slider_spring_position", {corruptOutput("slider_spring_position")}),
        missing("hinge_speed", {corruptOutput("hinge_speed")}),
        missing("shaft_speed", {corruptOutput("shaft_speed")}),
        missing("shaft_motor_speed", {corruptOutput("shaft_motor_speed")}),
        missing("slider_speed", {corruptOutput("slider_speed")}),
        missing("clutch_fraction", {connectorMissing("clutch"), corruptOutput("clutch_fraction")}),
        missing("gear_fraction", {connectorMissing("gear"), corruptOutput("gear_fraction")}),
        missing("converter_ratio",
                {connectorMissing("converter"), corruptOutput("converter_ratio")}),
        missing("clutch_slip", {connectorMissing("clutch"), corruptOutput("clutch_slip")}),
        missing("body_position", {corruptOutput("body_position")}),
        missing("body_rpy", {corruptOutput("body_rpy")}),
        missing("body_velocity", {corruptOutput("body_velocity")}, {"Velocity3DValue 0 0 0"}),
        missing("body_spin", {corruptOutput("body_spin")}),
        missing("tip_velocity", {frameMissing("tip"), corruptOutput("tip_velocity")},
                {"Velocity3DValue 0 0 0"}),
        missing("tip_spin", {frameMissing("tip"), corruptOutput("tip_spin")}),
        missing("tip_position", {frameMissing("tip"), corruptOutput("tip_position")}),
        missing("tip_rpy", {frameMissing("tip"), corruptOutput("tip_rpy")}),
        missing("tip_angular_acceleration",
                {frameMissing("tip"), corruptOutput("tip_angular_acceleration")}),
        missing("tip_acceleration", {frameMissing("tip"), corruptOutput("tip_acceleration")}),
        missing("pump", {corruptOutput("pump")}),
        missing("turbine", {corruptOutput("turbine")}),
    });
}

// Sources of a kind the output does not serve, engine objects of another kind under the
// source's name, and outputs that send nothing by design.
TEST_F(OutputReadingsTest, SourcesAndEngineObjectsOfAnotherKind)
{
    expectServed({
        // The output's subclass picks the row; its source must then be of that row's class.
        {"locked_up_gripper",
         [](auto& e) { e.template part<kvoDriveTrain::TorqueConverter>("converter"); },
         {},
         {corruptOutput("locked_up_gripper")}},
        {"plain_bool", addNothing, {}, {unsupported("BoolOutput", "plain_bool", "Hinge")}},
        {"range_position",
         addNothing,
         {},
         {unsupported("Position1DOutput", "range_position", "LinearRange")}},
        {"rotary_speed",
         addNothing,
         {},
         {unsupported("AngularVelocity1DOutput", "rotary_speed", "RotationalVelocityMotor")}},
        {"linear_speed",
         addNothing,
         {},
         {unsupported("LinearVelocity1DOutput", "linear_speed", "LinearVelocityMotor")}},
        // A force output of a linear spring, a duration output of neither subclass: nothing.
        {"slider_spring_force", addNothing, {}, {}},
        {"plain_duration",
         [](auto& e) { e.template part<kvoDriveTrain::DryClutch>("auto_clutch"); },
         {},
         {}},
        // An output without a source: nothing, and no line.
        {"unsourced_angle", addNothing, {}, {}},
        // Engine objects of another kind under the names.
        {"engaged",
         [](auto& e) { e.template part<kvoDriveTrain::Gear>("auto_clutch"); },
         {},
         {corruptOutput("engaged")}},
        {"gear_number",
         [](auto& e) { e.template part<kvoDriveTrain::Gear>("gear_box"); },
         {},
         {corruptOutput("gear_number")}},
        {"clutch_fraction",
         [](auto& e) { e.template part<kvoDriveTrain::Gear>("clutch"); },
         {},
         {corruptOutput("clutch_fraction")}},
        {"shaft_angle",
         [](auto& e) { e.template part<kvoDriveTrain::Gear>("shaft"); },
         {},
         {corruptOutput("shaft_angle")}},
        {"spring_angle",
         [](auto& e) { e.template controller<kvo::TargetSpeedController>("spring"); },
         {},
         {corruptOutput("spring_angle")}},
        {"activated",
         [](auto& e) { e.template member<kvoSDK::Assembly>("gripper"); },
         {},
         {corruptOutput("activated")}},
        {"shaft_motor_speed",
         [](auto& e) {
             e.template member<kvo::Hinge>("shaft_motor", nullptr, nullptr, nullptr, nullptr);
         },
         {},
         {corruptOutput("shaft_motor_speed")}},
        {"pump",
         [](auto& e) { e.template part<kvoDriveTrain::Gear>("converter"); },
         {},
         {corruptOutput("pump")}},
        // A converter whose output side is empty.
        {"converter_ratio",
         [](auto& e) {
             auto* converter = e.template part<kvoDriveTrain::TorqueConverter>("converter");
             e.template part<kvoPowerLine::RotationalUnit>("in")->connect(converter);
         },
         {},
         {corruptOutput("converter_ratio")}},
    });
}

// An output sends nothing while disabled, and from the next call on once enabled.
TEST_F(OutputReadingsTest, AnOutputSendsFromTheCallAfterItIsEnabled)
{
    HandBuiltEngine engine("Rig");
    engine.member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr)->setCurrentState(0.5, 0);
    const auto queue = OutputSignalQueue::create();
    const OutputSignalListenerRef listener =
        new OutputSignalListener(engine.assembly.get(), outputRig().root(), queue);
    listener->syncOutputSignals();
    EXPECT_TRUE(queue->empty());
    const auto output = outputRig().member<Signals::Output>("hinge_angle");
    output->setDynamic("enabled", velmora::Core::Any(true));
    listener->syncOutputSignals();
    output->setDynamic("enabled", velmora::Core::Any(false));
    ASSERT_EQ(queue->size(), 1u);
    EXPECT_EQ(textOfSignal(*queue->getSignals().front()), "AngleValue 0.5");
    listener->syncOutputSignals();
    EXPECT_TRUE(queue->empty());
}

// A drive-train torque motor's output reads the torque the input-signal listener last applied,
// held within the motor's efforts (-5 to 5).
TEST_F(OutputReadingsTest, ADriveTrainMotorsTorqueIsTheLastOneApplied)
{
    HandBuiltEngine engine("Rig");
    engine.part<kvoPowerLine::RotationalUnit>("shaft");
    test::ListenedEngine inputs(engine.assembly.get());
    const auto input = outputRig().member<Signals::Input>("drive_in");
    const auto drive = outputRig().member("drive");
    for (const auto& [torque, read] :
         {std::pair{10.0, "Torque1DValue 5"}, std::pair{-2.0, "Torque1DValue -2"}}) {
        inputs.step(Signals::RealInputSignal::create(torque, input));
        EXPECT_EQ(serveOutput("drive_torque", engine.assembly.get()).signals,
                  std::vector<std::string>{read});
    }
    drive->setDynamic("___the__last__motor__torque___", velmora::Core::Any());
}

} // namespace
} // namespace kvovelmora
