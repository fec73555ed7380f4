// RobotInput::process: a robot input signal split over the port's targets by position, Boolean
// targets taking the control events and all others the values.

#include "RoboticsTestSupport.h"

#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/RealValue.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora::Robotics::Signals {
namespace {

using test::angleType;
using test::booleanType;
using test::forceType;
using test::integerType;
using test::torqueType;

using Core::Any;
using Physics::Signals::BoolInputSignal;
using Physics::Signals::Input;
using Physics::Signals::InputSignal;
using Physics::Signals::RealInputSignal;
using Physics::Signals::RealValue;

// A place in `targets` left empty.
constexpr std::int64_t noTarget = -1;

// One signal that process made: a real or a boolean, for the target at a place of `targets`.
struct Made {
    // Decides which class expectMade casts the produced signal to.
    bool isBool;
    // A boolean is kept as 1.0 or 0.0, and expectMade turns it back by comparing with zero.
    double number;
    // Counts over the whole `targets` array, empty entries and targets of the other kind included.
    // With {angle, Boolean, torque} the second value belongs to 2, not to 1.
    std::size_t target;
};

Made real(double number, std::size_t target)
{
    return {false, number, target};
}

Made event(bool value, std::size_t target)
{
    return {true, value ? 1.0 : 0.0, target};
}

// The text is compared whole with the logged line, so a change of wording in process has to be
// made here too. Empty entries count on both sides: one value against an angle target and an empty
// one gives the counts 1 and 2.
std::string valueWarning(std::size_t values, std::size_t targets)
{
    return "RobotInputSignal contained " + std::to_string(values) + " values, but targets had " +
           std::to_string(targets) + " value targets - will not propagate value signals!";
}

// Also expected when nothing was sent: no event against one Boolean target gives the counts 0 and
// 1.
std::string eventWarning(std::size_t events, std::size_t targets)
{
    return "RobotInputSignal contained " + std::to_string(events) +
           " control events, but targets had " + std::to_string(targets) +
           " control events targets - will not propagate control event signals!";
}

struct InputCase {
    const char* what;
    // The `type` given to each target in order, or noTarget.
    std::vector<std::int64_t> targetKinds;
    // An empty optional is an empty entry of the signal's values.
    std::vector<std::optional<double>> values;
    std::vector<bool> events;
    // The order is compared as well: signals for values come first, then those for events, each
    // group in the order of `targets`.
    std::vector<Made> made;
    // When both counts are wrong, the value warning stands before the event warning.
    std::vector<std::string> warnings;
};

// Assigns through setDynamic by field name, so the targets pass the same by-name route as any
// other dynamic assignment before process reads them.
std::shared_ptr<RobotInput> portWith(const std::vector<std::int64_t>& kinds)
{
    std::vector<Any> targets;
    for (const auto kind : kinds) {
        if (kind == noTarget) {
            // An object that is no input is stored as an empty entry.
            targets.emplace_back(std::make_shared<Physics::Signals::Output>());
            // The pushed entry still takes up a position, so the targets after it keep the index
            // that the cases name.
            continue;
        }
        const auto target = std::make_shared<Input>();
        target->setDynamic("type", Any(kind));
        targets.emplace_back(target);
    }
    const auto port = std::make_shared<RobotInput>();
    port->setDynamic("targets", Any(targets));
    return port;
}

// Typed values pass on their number alone, so every second value is an angle value.
std::shared_ptr<RobotInputSignal> signalWith(const std::vector<std::optional<double>>& numbers,
                                             const std::vector<bool>& events)
{
    std::vector<std::shared_ptr<RealValue>> values;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!numbers[i]) {
            // A null pointer holds the place, so later numbers stay lined up with their targets.
            values.emplace_back();
            continue;
        }
        // Even positions get the plain RealValue and odd ones the AngleValue; {0.1, 0.2, 0.3}
        // becomes real, angle, real.
        values.push_back(i % 2 == 0 ? std::make_shared<RealValue>()
                                    : std::make_shared<Physics::Signals::AngleValue>());
        values.back()->setDynamic("value", Any(*numbers[i]));
    }
    return RobotInputSignal::from_values(std::move(values), events, nullptr);
}

// A failed ASSERT here leaves only this helper, and the calling test carries on with its next
// check.
void expectMade(const std::vector<std::shared_ptr<InputSignal>>& made,
                const std::vector<Made>& expected, const RobotInput& port)
{
    // Has to come first, since the loop indexes `expected` by the positions of `made`.
    ASSERT_EQ(made.size(), expected.size());
    const auto targets = port.targets();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(made[i], nullptr);
        // Compares the target objects themselves, so another input of the same type would not
        // pass.
        EXPECT_EQ(made[i]->target(), targets.at(expected[i].target));
        if (expected[i].isBool) {
            const auto signal = std::dynamic_pointer_cast<BoolInputSignal>(made[i]);
            ASSERT_NE(signal, nullptr);
            EXPECT_EQ(signal->value(), expected[i].number != 0.0);
        } else {
            const auto signal = std::dynamic_pointer_cast<RealInputSignal>(made[i]);
            ASSERT_NE(signal, nullptr);
            // The cast would also accept a derived class. The last type name pins the exact class,
            // including for numbers that came in as an AngleValue.
            EXPECT_EQ(signal->getTypeNames().back(), "velmora::Physics::Signals::RealInputSignal");
            // Exact comparison is fine here because the number is expected to pass through without
            // arithmetic.
            EXPECT_EQ(signal->value(), expected[i].number);
        }
    }
}

TEST(InputProcess, SplitsValuesAndEventsOverTheTargetsByPosition)
{
    // Two value targets at 0 and 2 with a Boolean one between them, so a split that ignored the
    // type would hand 0.2 to the wrong place.
    const std::vector<std::int64_t> mixed = {angleType, booleanType, torqueType};
    const std::vector<InputCase> cases = {
        {"no targets, nothing sent", {}, {}, {}, {}, {}},
        {"values to the value targets, events to the Boolean ones, values first",
         mixed,
         {0.1, 0.2},
         {true},
         {real(0.1, 0), real(0.2, 2), event(true, 1)},
         {}},
        {"one value too many drops the values only",
         mixed,
         {0.1, 0.2, 0.3},
         {true},
         {event(true, 1)},
         {valueWarning(3, 2)}},
        {"no event for the Boolean target drops the events only",
         mixed,
         {0.1, 0.2},
         {},
         {real(0.1, 0), real(0.2, 2)},
         {eventWarning(0, 1)}},
        {"both counts wrong",
         mixed,
         {0.1, 0.2, 0.3},
         {},
         {},
         {valueWarning(3, 2), eventWarning(0, 1)}},
        {"an Integer and a Force1D target take real values",
         {integerType, forceType},
         {7.0, -2.5},
         {},
         {real(7.0, 0), real(-2.5, 1)},
         {}},
        {"Boolean targets take the events in the order of targets",
         {booleanType, angleType, booleanType},
         {1.5},
         {false, true},
         {real(1.5, 1), event(false, 0), event(true, 2)},
         {}},
        {"an empty target keeps its place among the value targets and drops its value",
         {angleType, noTarget, booleanType, torqueType},
         {0.1, 0.2, 0.3},
         {true},
         {real(0.1, 0), real(0.3, 3), event(true, 2)},
         {}},
        {"an empty target counts in the value target count",
         {angleType, noTarget},
         {0.1},
         {},
         {},
         {valueWarning(1, 2)}},
        {"an empty value makes no signal, later values keep their targets",
         {angleType, torqueType, angleType},
         {std::nullopt, 0.2, 0.3},
         {},
         {real(0.2, 1), real(0.3, 2)},
         {}},
        {"an empty value counts in the value count",
         {angleType},
         {0.1, std::nullopt},
         {},
         {},
         {valueWarning(2, 1)}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto port = portWith(test.targetKinds);
        // Read before the call, so that the last check of the loop can show process left the
        // port's targets as they were.
        const auto targetsBefore = port->targets();
        const auto signal = signalWith(test.values, test.events);
        // Created anew for each case and only after the port and signal are built, so lines from
        // the set-up or an earlier case are not counted.
        log::LogCapture capture;
        const auto made = port->process(signal);
        expectMade(made, test.made, *port);
        std::vector<std::string> warnings;
        for (const auto& line : capture.lines()) {
            EXPECT_EQ(line.level, spdlog::level::warn) << line.text;
            warnings.push_back(line.text);
        }
        // Compares number, order and text at once, so a case with an empty list also demands
        // silence.
        EXPECT_EQ(warnings, test.warnings);
        EXPECT_EQ(port->targets(), targetsBefore);
    }
}

TEST(InputProcess, AnythingButARobotInputSignalYieldsNothingSilently)
{
    const auto port = portWith({angleType, booleanType});
    const auto target = port->targets().front();
    // The real and boolean signals carry a target taken from this very port, so it is their class,
    // not a foreign target, that makes process pass them over.
    const std::vector<std::pair<const char*, std::shared_ptr<InputSignal>>> cases = {
        {"no signal", nullptr},
        {"a real input signal", RealInputSignal::create(0.5, target)},
        {"a boolean input signal", BoolInputSignal::create(true, target)},
        {"a plain input signal", std::make_shared<InputSignal>()},
    };
    for (const auto& [what, signal] : cases) {
        SCOPED_TRACE(what);
        log::LogCapture capture;
        EXPECT_TRUE(port->process(signal).empty());
        // The port has one value target and one Boolean target, yet not even a count warning is
        // expected.
        EXPECT_TRUE(capture.lines().empty());
    }
}

TEST(InputProcess, TheSignalsOwnTargetIsNotRead)
{
    const auto port = portWith({angleType, booleanType});
    const auto elsewhere = portWith({booleanType});
    // Tries a different port and then no target at all; both must give the same signals for the
    // targets of `port`.
    for (const auto& target : {std::shared_ptr<Input>(elsewhere), std::shared_ptr<Input>()}) {
        const auto signal = RobotInputSignal::create({0.75}, {false}, target);
        expectMade(port->process(signal), {real(0.75, 0), event(false, 1)}, *port);
    }
}

TEST(InputProcess, EachCallReadsTheTargetsOfTheMoment)
{
    const auto port = portWith({angleType});
    const auto signal = RobotInputSignal::create({0.5}, {}, port);
    const auto first = port->process(signal);
    // Must run before the targets are replaced, because expectMade looks up the expected target in
    // the port's current list.
    expectMade(first, {real(0.5, 0)}, *port);
    // The new list holds a different input object at the same position, so the expected place
    // stays 0 while the target changes.
    port->setDynamic("targets", portWith({torqueType})->getDynamic("targets"));
    const auto second = port->process(signal);
    expectMade(second, {real(0.5, 0)}, *port);
    // The same signal sent twice must give separate objects, so a result kept from the first call
    // would fail.
    EXPECT_NE(first.front(), second.front());
    EXPECT_NE(first.front()->target(), second.front()->target());
}

} // namespace
} // namespace velmora::Robotics::Signals
