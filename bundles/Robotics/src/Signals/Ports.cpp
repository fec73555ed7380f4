// The robot ports' process: one robot input signal split into one input signal per target, and
// one step's output signals gathered into one robot output signal.

#include "velmora/Log.h"
#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/InputOutputType.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Robotics/Signals/RobotInput.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"
#include "velmora/Robotics/Signals/RobotOutput.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"
#include "velmora/Robotics/Signals/Sensor.h"
#include "velmora/Robotics/Signals/SensorValues.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace velmora::Robotics::Signals {

namespace {

using velmora::Physics::Signals::Input;
using velmora::Physics::Signals::InputSignal;
using velmora::Physics::Signals::Output;
using velmora::Physics::Signals::OutputSignal;
using velmora::Physics::Signals::Value;
using velmora::Physics::Signals::ValueOutputSignal;

using OutputSignals = std::vector<std::shared_ptr<OutputSignal>>;
using ValueOutputSignals = std::vector<std::shared_ptr<ValueOutputSignal>>;
using Values = std::vector<std::shared_ptr<Value>>;

// The signals of a step by the object name of their source, each name's signals in list order.
// Empty entries and signals without a source belong to no name. The names are those of the
// signals' sources, which the caller's list keeps alive during the call.
class SignalsBySource {
public:
    explicit SignalsBySource(const OutputSignals& signals)
    {
        for (const auto& signal : signals) {
            if (signal == nullptr) {
                continue;
            }
            const auto source = signal->source();
            if (source != nullptr) {
                m_signals[source->getName()].push_back(&signal);
            }
        }
    }

    // The value output signals of the named output, in list order; every other matched signal
    // is skipped with an error line.
    ValueOutputSignals valueSignals(const Output& output) const
    {
        ValueOutputSignals found;
        const auto match = m_signals.find(output.getName());
        if (match == m_signals.end()) {
            return found;
        }
        for (const auto* signal : match->second) {
            auto valueSignal = std::dynamic_pointer_cast<ValueOutputSignal>(*signal);
            if (valueSignal == nullptr) {
                VELMORA_LOG_ERROR("Signal from {} is not a ValueOutputSignal",
                                  (*signal)->source()->getName());
                continue;
            }
            found.push_back(std::move(valueSignal));
        }
        return found;
    }

    // The value objects of the named output's value output signals, in list order.
    void appendValues(const Output& output, Values& values) const
    {
        for (const auto& signal : valueSignals(output)) {
            values.push_back(signal->value());
        }
    }

private:
    std::unordered_map<std::string_view, std::vector<const std::shared_ptr<OutputSignal>*>>
        m_signals;
};

void append(ValueOutputSignals& to, ValueOutputSignals from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

std::vector<std::shared_ptr<InputSignal>> RobotInput::process(std::shared_ptr<InputSignal> signal)
{
    std::vector<std::shared_ptr<InputSignal>> made;
    const auto message = std::dynamic_pointer_cast<RobotInputSignal>(signal);
    if (message == nullptr) {
        return made;
    }
    const auto boolean = std::make_shared<velmora::Physics::Signals::InputOutputType>()->Boolean();
    // An empty target is no Boolean target: it keeps its place among the value targets.
    std::vector<std::shared_ptr<Input>> valueTargets;
    std::vector<std::shared_ptr<Input>> eventTargets;
    for (const auto& target : m_targets) {
        (target != nullptr && target->type() == boolean ? eventTargets : valueTargets)
            .push_back(target);
    }

    const auto values = message->values();
    if (values.size() == valueTargets.size()) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] != nullptr && valueTargets[i] != nullptr) {
                made.push_back(velmora::Physics::Signals::RealInputSignal::create(
                    values[i]->value(), valueTargets[i]));
            }
        }
    } else {
        VELMORA_LOG_WARN("RobotInputSignal contained {} values, but targets had {} value targets "
                         "- will not propagate value signals!",
                         values.size(), valueTargets.size());
    }

    const auto events = message->control_events();
    if (events.size() == eventTargets.size()) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            made.push_back(
                velmora::Physics::Signals::BoolInputSignal::create(events[i], eventTargets[i]));
        }
    } else {
        VELMORA_LOG_WARN("RobotInputSignal contained {} control events, but targets had {} "
                         "control events targets - will not propagate control event signals!",
                         events.size(), eventTargets.size());
    }
    return made;
}

// Raises the reading function's runtime error when a matched signal of an angle, angular-velocity
// or torque joint source carries a value of another kind; no signal is made then, and the port
// and the signals stay as they were. The caller inside a simulation step catches it.
std::shared_ptr<RobotOutputSignal> RobotOutput::process(std::shared_ptr<Output> source,
                                                        OutputSignals signals)
{
    const auto kinds = std::make_shared<velmora::Physics::Signals::InputOutputType>();
    const SignalsBySource bySource(signals);

    ValueOutputSignals angles;
    ValueOutputSignals angularVelocities;
    ValueOutputSignals torques;
    for (const auto& joint : m_joint_sources) {
        if (joint == nullptr) {
            continue;
        }
        const auto type = joint->type();
        if (type == kinds->Angle()) {
            append(angles, bySource.valueSignals(*joint));
        } else if (type == kinds->AngularVelocity1D()) {
            append(angularVelocities, bySource.valueSignals(*joint));
        } else if (type == kinds->Torque1D()) {
            append(torques, bySource.valueSignals(*joint));
        } else {
            VELMORA_LOG_ERROR("Unsupported named source {} in RobotOutput {}", joint->getName(),
                              getName());
        }
    }

    Values objectValues;
    for (const auto& object : m_object_sources) {
        if (object != nullptr) {
            bySource.appendValues(*object, objectValues);
        }
    }

    std::vector<std::shared_ptr<SensorValues>> sensorValues;
    for (const auto& sensor : m_sensors) {
        if (sensor == nullptr) {
            continue;
        }
        Values values;
        for (const auto& output : sensor->outputs()) {
            if (output != nullptr) {
                bySource.appendValues(*output, values);
            }
        }
        const auto referenceId = sensor->reference_id();
        sensorValues.push_back(SensorValues::create(
            referenceId.empty() ? sensor->getName() : referenceId, std::move(values)));
    }

    return RobotOutputSignal::create(std::move(angles), std::move(angularVelocities),
                                     std::move(torques), std::move(objectValues),
                                     std::move(sensorValues), std::move(source));
}

} // namespace velmora::Robotics::Signals
