// A control message into robot input signals, one per robot input of the scene that the message
// names. Values mode (the robot's `values` not empty): one value per target, Boolean targets
// included, each target taking the value at its place (a Boolean target its event instead).
// List mode: the targets take the robot's `angles`, `angularVelocities` and `torques` in order,
// one running index per list, and the Boolean targets the events the message holds. How the
// signal is spread over the targets is the robot input's business when the input-signal listener
// applies it.

#include "kvovelmora/QuorlInputListener.h"

#include "RobotPorts.h"

#include "velmora/Log.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/Force1DValue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace kvovelmora {

namespace {

using RealValuePtr = std::shared_ptr<velmora::Physics::Signals::RealValue>;
using ListAccessor = std::vector<double> (quorl::ControlMessage::*)(const std::string&) const;

// A target kind that takes a real value.
struct ValueKind {
    std::int64_t kind;
    RealValuePtr (*create)(double);
    // The list of list mode and its name in the warning; none for kinds list mode leaves out.
    ListAccessor list;
    const char* listName;
};

template <typename Value>
RealValuePtr created(double value)
{
    return Value::create(value);
}

constexpr std::size_t valueKindCount = 4;

const std::array<ValueKind, valueKindCount>& valueKinds()
{
    namespace Signals = velmora::Physics::Signals;
    const auto& kinds = signalKinds();
    static const std::array<ValueKind, valueKindCount> table{{
        {kinds.Angle(), created<Signals::AngleValue>, &quorl::ControlMessage::angles, "angles"},
        {kinds.AngularVelocity1D(), created<Signals::AngularVelocity1DValue>,
         &quorl::ControlMessage::angularVelocities, "angular velocities"},
        {kinds.Torque1D(), created<Signals::Torque1DValue>, &quorl::ControlMessage::torques,
         "torques"},
        {kinds.Force1D(), created<Signals::Force1DValue>, nullptr, nullptr},
    }};
    return table;
}

// The row of the kind in valueKinds, or nothing.
std::optional<std::size_t> valueKindOf(std::int64_t kind)
{
    const auto& table = valueKinds();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [kind](const ValueKind& row) { return row.kind == kind; });
    return found != table.end() ? std::optional(static_cast<std::size_t>(found - table.begin()))
                                : std::nullopt;
}

struct SignalContents {
    std::vector<RealValuePtr> values;
    std::vector<bool> events;
};

// Values mode; nothing when the number of values is not the number of targets.
std::optional<SignalContents> fromValues(const quorl::ControlMessage& message,
                                         const std::string& robot,
                                         const velmora::Robotics::Signals::RobotInput& input,
                                         const std::vector<double>& values)
{
    const auto targets = input.targets();
    if (targets.size() != values.size()) {
        VELMORA_LOG_WARN("ControlMessage contained {} values, but target {} requires {} value "
                         "targets - will not propagate signal!",
                         values.size(), input.getName(), targets.size());
        return std::nullopt;
    }
    SignalContents contents;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i]) {
            continue;
        }
        const auto& target = *targets[i];
        if (target.type() == signalKinds().Boolean()) {
            const std::string event = last_name_component(target.getName());
            if (message.hasControlEvent(robot, event)) {
                contents.events.push_back(message.controlEvent(robot, event));
            } else {
                VELMORA_LOG_WARN(
                    "Control event {} of robot {} missing in control message - event left out",
                    event, robot);
            }
        } else if (const auto kind = valueKindOf(target.type())) {
            contents.values.push_back(valueKinds()[*kind].create(values[i]));
        } else {
            VELMORA_LOG_WARN("Ignoring Quorl control {} - control type {} not supported",
                             target.getName(), target.type());
        }
    }
    return contents;
}

// List mode: whatever the lists and events hold; targets left without a value are warned.
SignalContents fromLists(const quorl::ControlMessage& message, const std::string& robot,
                         const velmora::Robotics::Signals::RobotInput& input)
{
    const auto targets = input.targets();
    SignalContents contents;
    for (const auto& target : targets) {
        if (target && target->type() == signalKinds().Boolean()) {
            const std::string event = last_name_component(target->getName());
            if (message.hasControlEvent(robot, event)) {
                contents.events.push_back(message.controlEvent(robot, event));
            }
        }
    }
    struct Cursor {
        std::vector<double> list;
        std::size_t next = 0;
        bool read = false;
    };
    std::array<Cursor, valueKindCount> cursors;
    for (const auto& target : targets) {
        const auto index = target ? valueKindOf(target->type()) : std::nullopt;
        if (!index || !valueKinds()[*index].list) {
            continue;
        }
        const ValueKind& kind = valueKinds()[*index];
        Cursor& cursor = cursors[*index];
        if (!std::exchange(cursor.read, true)) {
            cursor.list = (message.*kind.list)(robot);
        }
        if (cursor.next < cursor.list.size()) {
            contents.values.push_back(kind.create(cursor.list[cursor.next++]));
        } else {
            VELMORA_LOG_WARN("Not enough {} in control message for robot {}", kind.listName, robot);
        }
    }
    return contents;
}

} // namespace

void sendControlSignals(const quorl::ControlMessage& message,
                        const std::shared_ptr<velmora::Core::Object>& scene,
                        InputSignalQueue& queue)
{
    for (const auto& [robot, input] : robot_inputs_by_name(scene)) {
        if (!message.hasObject(robot)) {
            VELMORA_LOG_WARN("Robot name {} not found in control message, skipping this robot",
                             robot);
            continue;
        }
        const std::vector<double> values = message.values(robot);
        const std::optional<SignalContents> contents =
            values.empty() ? fromLists(message, robot, *input)
                           : fromValues(message, robot, *input, values);
        if (contents) {
            queue.send(velmora::Robotics::Signals::RobotInputSignal::from_values(
                contents->values, contents->events, input));
        }
    }
}

} // namespace kvovelmora
