// The input-signal listener's four tables, case by case: each signal kind on every kind of
// target and source, with the engine object it needs found, missing, or of another kind, the
// write it makes and the exact log lines it writes.

#include "SignalSupport.h"

#include "kvo/LockController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/Gear.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "velmora/DriveTrain/TorqueMotor.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;
using test::HandBuiltEngine;

using test::boolean;
using test::integer;
using test::real;
using test::vec3;

// Expected log line for a target the listener could not act on. The argument is the target's name
// without the assembly's, so corrupt("angle_in") ends in "Rig.angle_in". Rows compare it letter
// for letter, so a change of wording in the listener has to be made here too.
std::string corrupt(const std::string& target)
{
    return "Corrupt simulation unable to process input for Rig." + target;
}

// Takes the name of the interaction the target belongs to, not the name of the target: the row
// that sends to "gear_in" expects noConnector("gear"). Where a row expects both lines, this one
// stands before the corrupt line, because the order of the log is compared as well.
std::string noConnector(const std::string& source)
{
    return "No kvo power line connector mapped from interaction name: Rig." + source;
}

// What to expect of the engine after the step.
using Check = std::function<void()>;

// One case of a table. The rows are filled by position, so the order of the fields is part of
// every table below; a new field belongs at the end with a default, as withPowerLine has, or the
// rows already written would no longer fit.
struct Row {
    // Printed through SCOPED_TRACE when a check fails. The helper lambdas are shared between rows,
    // so the line number of a failed expectation alone would not tell which row it came from.
    const char* title;
    InputSignalPtr signal;
    // Builds the engine objects the case needs; answers the check of what the step wrote.
    std::function<Check(HandBuiltEngine&)> build;
    // The warning and error lines of the step, in order.
    std::vector<std::string> logs;
    // Whether the engine is built with a power line. The rows that set this to false expect an
    // empty log: a missing power line is passed over in silence, while a power line that lacks the
    // wanted unit is reported in most of the cases.
    bool withPowerLine = true;
};

// Builds nothing; nothing to check beyond the log.
Check nothing(HandBuiltEngine&)
{
    // Returns a callable that does nothing, not an empty std::function: runRows calls the check
    // without testing it, and calling an empty std::function throws std::bad_function_call.
    return [] {};
}

// A hinge named like the source, standing where another kind of engine object is looked for.
template <bool InPowerLine = false>
Check wrongKind(HandBuiltEngine& engine, const std::string& name)
{
    if constexpr (InPowerLine) {
        engine.part<kvoPowerLine::RotationalUnit>(name);
    } else {
        engine.member<kvo::Hinge>(name, nullptr, nullptr, nullptr, nullptr);
    }
    return [] {};
}

// Takes each row through the same steps: build the engine, attach the listener, start the capture,
// step once with the signal, then compare the log and run the row's check. The order matters,
// because the objects must exist before the listener is attached and the check reads what the step
// left behind.
void runRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // A new engine for each row, so that nothing written by one row can be seen by the next
        // and the same object names can be used again with other types.
        HandBuiltEngine engine("Rig", row.withPowerLine);
        // The check holds raw pointers to objects made in this engine, so it must run before the
        // engine goes out of scope at the end of the iteration. Values to compare against later
        // are also read here, before the step.
        const Check check = row.build(engine);
        test::ListenedEngine listened(engine.assembly.get());
        // Started after the engine and the listener are made, so that messages logged while
        // building them do not count as lines of the step.
        velmora::log::LogCapture capture(spdlog::level::warn);
        listened.step(row.signal);
        // Compares the whole list: an extra line, a missing one or two in another order fail the
        // row. A row with empty braces therefore states that the step logs no warning and no
        // error.
        EXPECT_EQ(capture.texts(), row.logs);
        // EXPECT_EQ does not end the function, so the written values are checked even when the log
        // already differed, and the following rows still run.
        check();
    }
}

// The rows pair a target with the object it acts on and then take that object away or swap it for
// another type. A missing source is not treated alike by all targets: angles and speeds expect the
// corrupt line, a torque expects "Invalid source null", and a force or a duration expects silence.
// The drive-train torque without a unit expects the same line twice.
TEST(InputSignalTablesTest, RealSignals)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // An infinite value has two outcomes. As a force it is held at the motor's bound, so minus
    // infinity ends as -5; as a speed it is refused with a log line and the motor keeps its
    // values. NaN is refused for a force too, since it cannot be ordered against the bounds.
    const double infinity = std::numeric_limits<double>::infinity();
    // A speed controller under the name whose force range the case checks.
    const auto effort = [](const char* name, double expected) {
        // The lambdas capture by value because they outlive the call that made them: the outer one
        // is stored in the row and the inner one runs after the step. Keeping the bare name
        // pointer is enough, as the names passed in are string literals.
        return [name, expected](HandBuiltEngine& engine) -> Check {
            auto* motor = engine.controller<kvo::TargetSpeedController>(name);
            return [motor, expected] {
                // Both ends of the range are the same number, so the motor is made to give exactly
                // that force instead of at most that force. A signal of 2 expects 2 to 2, and one
                // of 10 expects 5 to 5. With crossed efforts both -9 and 9 expect 3, the minimum,
                // so the lower bound has to win over the upper one.
                EXPECT_EQ(motor->getForceRange(0), kvo::RangeReal(expected, expected));
            };
        };
    };
    // The expected 1.5 is fixed here, so a row using this helper must send 1.5 as its signal. The
    // same helper serves rotary and linear motors, since both are driven by a speed controller
    // that bears the motor's name.
    const auto speed = [](const char* name) {
        return [name](HandBuiltEngine& engine) -> Check {
            auto* motor = engine.controller<kvo::TargetSpeedController>(name);
            return [motor] { EXPECT_EQ(motor->getSpeed(), 1.5); };
        };
    };
    // Expects 0.25, the value sent by the rows that use it. The lock bears the name of the spring,
    // not of the signal's target: "angle_in" acts on "spring" and "slider_in" on "slider_spring".
    const auto position = [](const char* name) {
        return [name](HandBuiltEngine& engine) -> Check {
            auto* lock = engine.controller<kvo::LockController>(name);
            return [lock] { EXPECT_EQ(lock->getPosition(), 0.25); };
        };
    };
    // A speed controller the step must leave as it was.
    const auto untouched = [](const char* name) {
        return [name](HandBuiltEngine& engine) -> Check {
            auto* motor = engine.controller<kvo::TargetSpeedController>(name);
            // The old range and speed are copied into the lambda while the engine is being built,
            // before the step. Reading them inside the check would compare the motor with itself
            // and could never fail. Both values are kept because the helper serves a refused force
            // and a refused speed.
            return [motor, before = motor->getForceRange(0), speedBefore = motor->getSpeed()] {
                EXPECT_EQ(motor->getForceRange(0), before);
                EXPECT_EQ(motor->getSpeed(), speedBefore);
            };
        };
    };
    // The automatic clutch, whose engaging (or disengaging) time alone the case sets.
    const auto clutchTimes = [](bool engaging) {
        return [engaging](HandBuiltEngine& engine) -> Check {
            auto* clutch = engine.part<kvoDriveTrain::DryClutch>("auto_clutch");
            return [clutch, engaging] {
                // Compares two truths rather than two numbers: with engaging true, the engage time
                // must be 0.3 and the disengage time must not be. This catches a signal that
                // writes both times or the wrong one. It depends on a new clutch starting with
                // times other than 0.3.
                EXPECT_EQ(clutch->getEngageTimeConstant() == 0.3, engaging);
                EXPECT_EQ(clutch->getDisengageTimeConstant() == 0.3, !engaging);
            };
        };
    };
    const auto other = [](const char* name) {
        return [name](HandBuiltEngine& engine) -> Check {
            // A range controller is found by a lookup by name but is neither a lock nor a speed
            // controller, so it stands in for the wrong type in the spring rows and the motor rows
            // alike. The pointer is dropped, since these rows judge the log alone.
            engine.controller<kvo::RangeController>(name);
            return [] {};
        };
    };
    const std::vector<Row> rows = {
        // Angles of torsion springs.
        {"angle: the spring's lock", real("angle_in", 0.25), position("spring"), {}},
        {"angle: no lock", real("angle_in", 0.25), nothing, {corrupt("angle_in")}},
        {"angle: not a lock", real("angle_in", 0.25), other("spring"), {corrupt("angle_in")}},
        {"angle: no source",
         real("spring.target_angle_input", 0.25),
         nothing,
         {corrupt("spring.target_angle_input")}},
        // Angular velocities of drive-train and joint motors.
        {"shaft motor: its velocity constraint",
         real("shaft_motor_in", 1.5),
         [](HandBuiltEngine& engine) -> Check {
             // The constraint carries the motor's name and is a member of the assembly, while the
             // unit it acts on is a part of the power line under a name of its own. The case thus
             // needs both places, and the listener has to find the constraint, not the shaft.
             auto* constraint = engine.member<kvoDriveTrain::VelocityConstraint>(
                 "shaft_motor", engine.part<kvoPowerLine::RotationalUnit>("shaft"));
             return [constraint] { EXPECT_EQ(constraint->getTargetVelocity(), 1.5); };
         },
         {}},
        {"shaft motor: none", real("shaft_motor_in", 1.5), nothing, {corrupt("shaft_motor_in")}},
        {"shaft motor: another joint",
         real("shaft_motor_in", 1.5),
         [](HandBuiltEngine& engine) { return wrongKind(engine, "shaft_motor"); },
         {corrupt("shaft_motor_in")}},
        {"shaft motor: no power line", real("shaft_motor_in", 1.5), nothing, {}, false},
        {"rotary motor: its controller", real("rotary_in", 1.5), speed("rotary"), {}},
        {"rotary motor: none", real("rotary_in", 1.5), nothing, {corrupt("rotary_in")}},
        {"rotary motor: not a motor",
         real("rotary_in", 1.5),
         other("rotary"),
         {corrupt("rotary_in")}},
        {"angular velocity: no source",
         real("rotary.target_angular_velocity_input", 1.5),
         nothing,
         {corrupt("rotary.target_angular_velocity_input")}},
        // Linear velocities.
        {"linear motor: its controller", real("linear_in", 1.5), speed("linear"), {}},
        {"linear motor: none", real("linear_in", 1.5), nothing, {corrupt("linear_in")}},
        {"linear motor: not a motor",
         real("linear_in", 1.5),
         other("linear"),
         {corrupt("linear_in")}},
        {"linear velocity: no source",
         real("linear.target_linear_velocity_input", 1.5),
         nothing,
         {corrupt("linear.target_linear_velocity_input")}},
        // Forces and torques, held within the motors' efforts.
        {"force: within the efforts", real("force_in", 2.0), effort("force", 2.0), {}},
        {"force: above", real("force_in", 10.0), effort("force", 5.0), {}},
        {"force: below", real("force_in", -7.0), effort("force", -5.0), {}},
        {"force: infinity held at the bound",
         real("force_in", -infinity),
         effort("force", -5.0),
         {}},
        {"force: NaN refused",
         real("force_in", notANumber),
         untouched("force"),
         {"Non-finite value in input signal for Rig.force_in"}},
        {"force: no controller", real("force_in", 2.0), nothing, {}},
        {"force: not a motor", real("force_in", 2.0), other("force"), {corrupt("force_in")}},
        {"force: no source", real("force.force_input", 2.0), nothing, {}},
        {"torque: above", real("torque_in", 10.0), effort("torque", 5.0), {}},
        {"torque: crossed efforts give the minimum",
         real("crossed_in", -9.0),
         effort("crossed", 3.0),
         {}},
        {"torque: crossed efforts, above", real("crossed_in", 9.0), effort("crossed", 3.0), {}},
        {"torque: no controller", real("torque_in", 2.0), nothing, {}},
        {"torque: not a motor", real("torque_in", 2.0), other("torque"), {corrupt("torque_in")}},
        {"torque: no source",
         real("torque.torque_input", 2.0),
         nothing,
         {"Invalid source null in Torque1DInput"}},
        {"drive-train torque: no power line", real("drive_in", 2.0), nothing, {}, false},
        {"drive-train torque: no unit for any charge",
         real("drive_in", 2.0),
         nothing,
         {corrupt("drive_in"), corrupt("drive_in")}},
        // Fractions of engines, clutches and gears.
        {"throttle: the engine unit",
         real("throttle_in", 0.5),
         [](HandBuiltEngine& engine) -> Check {
             // The combustion engine is looked for among the power line's units by the name
             // "engine". The signal's 0.5 is expected as the throttle unchanged.
             auto* unit = engine.part<kvoDriveTrain::CombustionEngine>("engine");
             return [unit] { EXPECT_EQ(unit->getThrottle(), 0.5); };
         },
         {}},
        {"throttle: none", real("throttle_in", 0.5), nothing, {corrupt("throttle_in")}},
        {"throttle: another unit",
         real("throttle_in", 0.5),
         [](HandBuiltEngine& engine) { return wrongKind<true>(engine, "engine"); },
         {corrupt("throttle_in")}},
        {"throttle: no power line", real("throttle_in", 0.5), nothing, {}, false},
        {"clutch: its connector",
         real("clutch_in", 0.5),
         [](HandBuiltEngine& engine) -> Check {
             // The fraction goes to the clutch unchanged. The next two rows show a difference
             // worth keeping: without any clutch the step is silent, but a connector of that name
             // with another type gives the corrupt line.
             auto* clutch = engine.part<kvoDriveTrain::DryClutch>("clutch");
             return [clutch] { EXPECT_EQ(clutch->getFraction(), 0.5); };
         },
         {}},
        {"clutch: none", real("clutch_in", 0.5), nothing, {}},
        {"clutch: a gear of its name",
         real("clutch_in", 0.5),
         [](HandBuiltEngine& engine) -> Check {
             engine.part<kvoDriveTrain::Gear>("clutch");
             return [] {};
         },
         {corrupt("clutch_in")}},
        {"gear: its connector",
         real("gear_in", 0.5),
         [](HandBuiltEngine& engine) -> Check {
             // The signal's value becomes the gear ratio itself, so 0.5 is a ratio of 0.5 and not
             // a share of some other ratio.
             auto* gear = engine.part<kvoDriveTrain::Gear>("gear");
             return [gear] { EXPECT_EQ(gear->getGearRatio(), 0.5); };
         },
         {}},
        {"gear: none", real("gear_in", 0.5), nothing, {noConnector("gear"), corrupt("gear_in")}},
        {"gear: a clutch of its name",
         real("gear_in", 0.5),
         [](HandBuiltEngine& engine) -> Check {
             // The connector is found this time but is no gear, so the line about a missing
             // connector must not appear. The row before it, with nothing under the name, expects
             // that line and the corrupt line.
             engine.part<kvoDriveTrain::DryClutch>("gear");
             return [] {};
         },
         {corrupt("gear_in")}},
        {"fraction: no source",
         real("clutch.engagement_fraction_input", 0.5),
         nothing,
         {"Invalid source null in FractionInput"}},
        // Positions of linear springs.
        {"position: the spring's lock", real("slider_in", 0.25), position("slider_spring"), {}},
        {"position: no lock", real("slider_in", 0.25), nothing, {}},
        {"position: not a lock",
         real("slider_in", 0.25),
         other("slider_spring"),
         {corrupt("slider_in")}},
        {"position: no source",
         real("slider_spring.target_position_input", 0.25),
         nothing,
         {corrupt("slider_spring.target_position_input")}},
        // Durations of automatic clutches.
        {"engaging duration", real("engaging_in", 0.3), clutchTimes(true), {}},
        {"disengaging duration", real("disengaging_in", 0.3), clutchTimes(false), {}},
        {"duration: neither kind",
         real("duration_in", 0.3),
         [](HandBuiltEngine& engine) -> Check {
             // The clutch is present and of the right type, so the corrupt line can only come from
             // the target, which is neither the engaging nor the disengaging duration. Without the
             // clutch here, the row could not be told from the missing clutch below it.
             engine.part<kvoDriveTrain::DryClutch>("auto_clutch");
             return [] {};
         },
         {corrupt("duration_in")}},
        {"duration: no clutch",
         real("engaging_in", 0.3),
         nothing,
         {noConnector("auto_clutch"), corrupt("engaging_in")}},
        {"duration: no power line", real("engaging_in", 0.3), nothing, {}, false},
        {"duration: no source", real("auto_clutch.engagement_duration_input", 0.3), nothing, {}},
        // Targets of other kinds, and none.
        {"a gear-number target",
         real("gear_box_in", 1.0),
         nothing,
         {"Invalid target Rig.gear_box_in in RealInputSignal"}},
        {"no target", real("", 1.0), nothing, {}},
        {"an infinite speed refused",
         real("rotary_in", infinity),
         untouched("rotary"),
         {"Non-finite value in input signal for Rig.rotary_in"}},
    };
    runRows(rows);
}

// The signal counts gears from neutral, with negative numbers for reverse, while the engine counts
// from its lowest reverse gear. With two reverse gears the engine's number is the signal's plus 2,
// held within 0 to 5: -1 gives 1, 0 gives 2, and 4 would give 6 but ends at 5 with a log line.
TEST(InputSignalTablesTest, IntegerSignals)
{
    // The rig's gear box has two reverse and three forward gears: engine gears 0 to 5, neutral 2.
    const auto gears = [](std::int64_t expected) {
        return [expected](HandBuiltEngine& engine) -> Check {
            auto* gearBox = engine.part<kvoDriveTrain::GearBox>("gear_box");
            // A ratio's place in the list is its engine gear: -4.0 and -3.5 are gears 0 and 1, 0.0
            // is gear 2 and the three positive ratios are gears 3 to 5. The counts in the expected
            // log lines, 3 forward and 2 reverse, have to agree with this list.
            gearBox->setGearRatios({-4.0, -3.5, 0.0, 3.8, 2.1, 1.4});
            return [gearBox, expected] { EXPECT_EQ(gearBox->getGear(), expected); };
        };
    };
    // This is 1099511627776, whose low 32 bits are all zero. Cut down to a 32-bit int before the
    // range check, it would become 0 and select neutral, gear 2, instead of gear 5 or gear 0. The
    // 1 is made 64 bits wide first, because shifting a 32-bit int by 40 is undefined.
    const std::int64_t huge = std::int64_t{1} << 40;
    const std::vector<Row> rows = {
        {"first reverse gear", integer("gear_box_in", -1), gears(1), {}},
        {"neutral", integer("gear_box_in", 0), gears(2), {}},
        {"beyond the forward gears",
         integer("gear_box_in", 4),
         gears(5),
         {"Signal had forward gear number 4 out of 3 forward gears. Using the highest forward "
          "gear instead"}},
        {"far beyond, unwrapped",
         integer("gear_box_in", huge),
         gears(5),
         {"Signal had forward gear number 1099511627776 out of 3 forward gears. Using the "
          "highest forward gear instead"}},
        {"far below, unwrapped",
         integer("gear_box_in", -huge),
         gears(0),
         {"Signal had gear with reverse gear number 1099511627776 out of 2 reverse gears. Using "
          "the highest reverse gear instead"}},
        {"no gear box",
         integer("gear_box_in", 1),
         nothing,
         {noConnector("gear_box"), corrupt("gear_box_in")}},
        {"a gear of its name",
         integer("gear_box_in", 1),
         [](HandBuiltEngine& engine) -> Check {
             // A connector of the right name but not a gear box: the lookup succeeds, so the
             // corrupt line stands alone, without the line about the connector that the row above
             // expects.
             engine.part<kvoDriveTrain::Gear>("gear_box");
             return [] {};
         },
         {corrupt("gear_box_in")}},
        {"no power line", integer("gear_box_in", 1), nothing, {}, false},
        {"no source",
         integer("gear_box.gear_selection_input", 1),
         nothing,
         {"Invalid source null in IntInput"}},
        {"another target",
         integer("throttle_in", 1),
         nothing,
         {"Invalid target Rig.throttle_in in IntInputSignal"}},
        {"no target", integer("", 1), nothing, {"Invalid target null in IntInputSignal"}},
    };
    // Unlike the real signals, an integer signal with no target is expected to log a line; the
    // vector and bool tables expect the same of theirs.
    runRows(rows);
}

TEST(InputSignalTablesTest, VectorSignals)
{
    // Takes both expected velocities, and the rows pass empty braces, the zero vector, for the one
    // that must stay as it was. A signal written to the wrong one of the two therefore fails on
    // both comparisons.
    const auto body = [](kvo::Vec3 velocity, kvo::Vec3 angularVelocity) {
        return [velocity, angularVelocity](HandBuiltEngine& engine) -> Check {
            auto* made = engine.member<kvo::RigidBody>("body");
            return [made, velocity, angularVelocity] {
                EXPECT_EQ(made->getVelocity(), velocity);
                EXPECT_EQ(made->getAngularVelocity(), angularVelocity);
            };
        };
    };
    // Used as the middle component of a vector. One component that is not finite refuses the whole
    // vector: the body is expected to keep a zero velocity rather than take over the 1 and the 3.
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Row> rows = {
        {"velocity", vec3("velocity_in", 1, 2, 3), body({1, 2, 3}, {}), {}},
        {"angular velocity", vec3("spin_in", 1, 2, 3), body({}, {1, 2, 3}), {}},
        {"velocity: no body", vec3("velocity_in", 1, 2, 3), nothing, {corrupt("velocity_in")}},
        {"angular velocity: no body", vec3("spin_in", 1, 2, 3), nothing, {corrupt("spin_in")}},
        {"velocity: a component not finite",
         vec3("velocity_in", 1, infinity, 3),
         body({}, {}),
         {"Non-finite value in input signal for Rig.velocity_in"}},
        {"velocity: no source",
         vec3("body.linear_velocity_world_input", 1, 2, 3),
         nothing,
         {"Invalid source null in LinearVelocity3DInput"}},
        {"angular velocity: no source",
         vec3("body.angular_velocity_world_input", 1, 2, 3),
         nothing,
         {"Invalid source null in AngularVelocity3DInput"}},
        {"another target",
         vec3("rotary_in", 1, 2, 3),
         nothing,
         {"Invalid target Rig.rotary_in in Vec3InputSignal"}},
        {"no target", vec3("", 1, 2, 3), nothing, {"Invalid target null in Vec3InputSignal"}},
    };
    runRows(rows);
}

// The enable rows send false and the others send true. The rows for a source of the wrong type
// differ by target: engaging or activating a hinge expects the corrupt line, while locking up a
// hinge expects "Invalid source" with the name of the hinge.
TEST(InputSignalTablesTest, BoolSignals)
{
    // This lambda is itself the build function, so the row names it without calling it, unlike the
    // helpers of the other tables that first take a name or a value.
    const auto converter = [](HandBuiltEngine& engine) -> Check {
        auto* made = engine.part<kvoDriveTrain::TorqueConverter>("converter");
        return [made] { EXPECT_TRUE(made->getEnableLockUp()); };
    };
    const std::vector<Row> rows = {
        {"enable: the interaction's controller",
         boolean("enable_in", false),
         [](HandBuiltEngine& engine) -> Check {
             // Controller and joint share one name, so the step has to choose. The controller
             // comes first: it is switched off and the joint stays enabled. Checking the joint as
             // well rules out a step that switches off both.
             auto* controller = engine.controller<kvo::TargetSpeedController>("hinge");
             auto* joint = engine.member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr);
             return [controller, joint] {
                 EXPECT_FALSE(controller->getEnable());
                 EXPECT_TRUE(joint->getEnable());
             };
         },
         {}},
        {"enable: the joint, without a controller",
         boolean("enable_in", false),
         [](HandBuiltEngine& engine) -> Check {
             // The same name without a controller, so the joint itself is switched off. If neither
             // exists, the next row expects the corrupt line.
             auto* joint = engine.member<kvo::Hinge>("hinge", nullptr, nullptr, nullptr, nullptr);
             return [joint] { EXPECT_FALSE(joint->getEnable()); };
         },
         {}},
        {"enable: neither", boolean("enable_in", false), nothing, {corrupt("enable_in")}},
        {"enable: a gripper's", boolean("enable_gripper_in", false), nothing, {}},
        {"enable: no source", boolean("hinge.enable_interaction_input", false), nothing, {}},
        {"engage: the clutch",
         boolean("engage_in", true),
         [](HandBuiltEngine& engine) -> Check {
             auto* clutch = engine.part<kvoDriveTrain::DryClutch>("auto_clutch");
             return [clutch] { EXPECT_TRUE(clutch->getEngage()); };
         },
         {}},
        {"engage: no clutch",
         boolean("engage_in", true),
         nothing,
         {noConnector("auto_clutch"), corrupt("engage_in")}},
        {"engage: a gear of its name",
         boolean("engage_in", true),
         [](HandBuiltEngine& engine) -> Check {
             // A gear in the clutch's place is found by name but cannot be engaged, so one line is
             // expected, where the missing clutch above gives two.
             engine.part<kvoDriveTrain::Gear>("auto_clutch");
             return [] {};
         },
         {corrupt("engage_in")}},
        {"engage: no power line", boolean("engage_in", true), nothing, {}, false},
        {"engage: a hinge",
         boolean("engage_hinge_in", true),
         nothing,
         {corrupt("engage_hinge_in")}},
        {"activate: the gripper's pump",
         boolean("activate_in", true),
         [](HandBuiltEngine& engine) -> Check {
             auto* gripper =
                 engine.member<kvoModel::SuctionGripper>("gripper", new kvo::RigidBody());
             gripper->setVacuumSystem(new kvoModel::VacuumSystem(0.5));
             // The pump is switched off before the step, so that finding it on afterwards can only
             // be the work of the signal. The vacuum system has to be set first, since the pump is
             // reached through it.
             gripper->getVacuumSystem()->setEnablePump(false);
             return [gripper] { EXPECT_TRUE(gripper->getVacuumSystem()->getEnablePump()); };
         },
         {}},
        {"activate: no gripper", boolean("activate_in", true), nothing, {corrupt("activate_in")}},
        {"activate: a plain assembly of its name",
         boolean("activate_in", true),
         [](HandBuiltEngine& engine) -> Check {
             // An assembly under the gripper's name that is no suction gripper. It expects the
             // same single line as no gripper at all, so the log does not tell the two cases
             // apart.
             engine.member<kvoSDK::Assembly>("gripper");
             return [] {};
         },
         {corrupt("activate_in")}},
        {"activate: a hinge",
         boolean("activate_hinge_in", true),
         nothing,
         {corrupt("activate_hinge_in")}},
        {"lock-up: the converter", boolean("lock_up_in", true), converter, {}},
        {"lock-up: no converter",
         boolean("lock_up_in", true),
         nothing,
         {noConnector("converter"), corrupt("lock_up_in")}},
        {"lock-up: a clutch of its name",
         boolean("lock_up_in", true),
         [](HandBuiltEngine& engine) -> Check {
             // The converter's connector is present with another type, so the missing-connector
             // line is absent here, as in the gear and clutch cases.
             engine.part<kvoDriveTrain::DryClutch>("converter");
             return [] {};
         },
         {corrupt("lock_up_in")}},
        {"lock-up: a hinge",
         boolean("lock_up_hinge_in", true),
         nothing,
         {"Invalid source Rig.hinge in BoolInput"}},
        {"lock-up: no source",
         boolean("lock_up_loose_in", true),
         nothing,
         {"Invalid source null in BoolInput"}},
        {"a plain bool input",
         boolean("plain_bool_in", true),
         nothing,
         {"Invalid target Rig.plain_bool_in in BoolInputSignal"}},
        {"another target",
         boolean("rotary_in", true),
         nothing,
         {"Invalid target Rig.rotary_in in BoolInputSignal"}},
        {"no target", boolean("", true), nothing, {"Invalid target null in BoolInputSignal"}},
    };
    runRows(rows);
}

} // namespace
} // namespace kvovelmora
