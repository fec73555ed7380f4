/*
 * Applies queued input signals to the simulation before collision detection in each step.
 * preCollide empties the queue, adds the signals that robot inputs expand to, and hands the
 * signals one by one to apply, which picks the write function by signal type. The queue is shared
 * with whoever sends the signals; a listener without a queue does nothing.
 */
#include "kvovelmora/InputSignalListener.h"

#include "InputSignalWrites.h"

#include "velmora/Log.h"
#include "velmora/Robotics/Signals/RobotInput.h"

#include <iterator>
#include <utility>
#include <vector>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;

// The signals robot input signals give for their robots' targets, in order.
std::vector<InputSignalPtr> robotSignals(const std::vector<InputSignalPtr>& signals)
{
    std::vector<InputSignalPtr> derived;
    for (const auto& signal : signals) {
        // Empty entries are skipped here as well, because this runs before the loop in preCollide
        // that checks for them.
        const auto robot = signal
                               ? std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotInput>(
                                     signal->target())
                               : nullptr;
        if (robot) {
            // Held in a variable because both move iterators have to come from the same vector.
            auto made = robot->process(signal);
            derived.insert(derived.end(), std::make_move_iterator(made.begin()),
                           std::make_move_iterator(made.end()));
        }
    }
    return derived;
}

// Whether the signal was kept after the model it was made from was dropped: its input's holder
// is gone. With the model went the names its engine objects are found by (the systems enclosing
// the source) and, for an input of its own source, the source itself.
bool sentAfterItsModel(const Signals::InputSignal& signal)
{
    // A signal without a target is not counted as late and goes on to the dispatch by type.
    const Signals::Input* target = signal.target_ref();
    return target && !target->getOwner();
}

void apply(const SignalTargets& targets, const Signals::InputSignal& signal)
{
    // Checked before the dispatch, since the write functions would look for engine objects through
    // a model that is gone.
    if (sentAfterItsModel(signal)) {
        VELMORA_LOG_ERROR("Input signal for {} sent after its model is gone",
                          signal.target_ref()->getName());
        return;
    }
    // A signal of none of these four types is passed over without a message.
    if (const auto* real = dynamic_cast<const Signals::RealInputSignal*>(&signal)) {
        applyRealSignal(targets, *real);
    } else if (const auto* integer = dynamic_cast<const Signals::IntInputSignal*>(&signal)) {
        applyIntSignal(targets, *integer);
    } else if (const auto* vector = dynamic_cast<const Signals::Vec3InputSignal*>(&signal)) {
        applyVec3Signal(targets, *vector);
    } else if (const auto* boolean = dynamic_cast<const Signals::BoolInputSignal*>(&signal)) {
        applyBoolSignal(targets, *boolean);
    }
}

} // namespace

InputSignalListener::InputSignalListener(kvoSDK::Assembly* assembly,
                                         std::shared_ptr<InputSignalQueue> input_queue)
    : kvoSDK::StepEventListener(PRE_COLLIDE)
    , m_inputQueue(std::move(input_queue))
    , m_assembly(assembly)
    , m_powerLine(listenerPowerLine(assembly, "InputSignalListener"))
{
    setName("InputSignalListener");
    // Collected once here and reused in every step.
    m_secondaryConstraints = getNamedSecondaryConstraints(assembly);
}

InputSignalListener::~InputSignalListener() = default;

void InputSignalListener::addNotification()
{
    // Popping empties the queue, so signals waiting at this point are dropped with the warning and
    // not applied in the first step.
    if (m_inputQueue && !m_inputQueue->popSignals().empty()) {
        VELMORA_LOG_WARN(
            "While adding listener to simulation there were signals present - indicating that "
            "signals are sent \"late\", i.e. end up in the next step instead of current. A common "
            "cause is to not send them at latest in preCollide with highest priority");
    }
}

void InputSignalListener::preCollide(const kvo::TimeStamp& /*time*/)
{
    if (!m_inputQueue) {
        return;
    }
    std::vector<InputSignalPtr> signals = m_inputQueue->popSignals();
    // Derived signals go after all the queued ones: a, r, b with r expanding to c and d is applied
    // as a, r, b, c, d. Where two write to the same target, the derived one therefore comes last.
    // Derived signals are not expanded again.
    std::vector<InputSignalPtr> derived = robotSignals(signals);
    signals.insert(signals.end(), std::make_move_iterator(derived.begin()),
                   std::make_move_iterator(derived.end()));
    const SignalTargets targets{m_assembly.get(), m_powerLine.get(), m_secondaryConstraints,
                                m_nonFiniteInputs};
    for (const auto& signal : signals) {
        if (signal) {
            apply(targets, *signal);
        } else {
            VELMORA_LOG_DEBUG("An empty input signal passed over");
        }
    }
}

} // namespace kvovelmora
