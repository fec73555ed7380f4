#pragma once

// The queues that carry signals between controllers and a running simulation: input signals that
// a controller sends and the input-signal listener drains before the next collision detection,
// output signals that the output-signal listener refills after every step. Both hold their
// signals in send order, duplicates and empty pointers included, and nothing else. A queue is
// owned through a shared pointer (`create`), shared by its producer and its consumer; it is not
// locked: every use runs on the thread that steps the simulation.

#include "velmora/Physics/Signals/InputSignal.h"
#include "velmora/Physics/Signals/OutputSignal.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace kvovelmora {

using InputSignalPtr = std::shared_ptr<velmora::Physics::Signals::InputSignal>;
using OutputSignalPtr = std::shared_ptr<velmora::Physics::Signals::OutputSignal>;

// The queue class `Queue` of `SignalPtr`s.
template <typename Queue, typename SignalPtr>
class SignalQueue {
public:
    static std::shared_ptr<Queue> create() { return std::shared_ptr<Queue>(new Queue()); }

    // Appends the pointer as it is, an empty one too.
    void send(SignalPtr signal) { m_signals.push_back(std::move(signal)); }
    // Every queued signal in send order, handed over without a copy; the queue is empty after.
    std::vector<SignalPtr> popSignals() { return std::exchange(m_signals, {}); }
    // A copy of the queued signals in send order; the queue stays as it is.
    std::vector<SignalPtr> getSignals() const { return m_signals; }
    void clear() { m_signals.clear(); }
    std::size_t size() const { return m_signals.size(); }
    bool empty() const { return m_signals.empty(); }

private:
    std::vector<SignalPtr> m_signals;
};

class InputSignalQueue : public SignalQueue<InputSignalQueue, InputSignalPtr> {
private:
    friend SignalQueue;
    InputSignalQueue() = default;
};

class OutputSignalQueue : public SignalQueue<OutputSignalQueue, OutputSignalPtr> {
private:
    friend SignalQueue;
    OutputSignalQueue() = default;
};

} // namespace kvovelmora
