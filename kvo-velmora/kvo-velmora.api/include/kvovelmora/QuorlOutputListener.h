#pragma once

// The sending half of the remote-control link: a step listener at the last-step point that
// answers the controller's pending request, after the output-signal listener has refilled the
// output queue, with a sensor message of that step's output signals (or with a reset message when
// a reset was requested here). It also answers sensor requests between steps, run by the
// adapter's callback. It never receives.
//
// The sensor message holds one object per robot output signal, keyed by the robot's short name
// as the handshake names it: its joint angles, speeds and torques, its positions and
// orientations, and its named sensors. Only when the queue holds no robot signal, the plain value
// signals go under the object "signals", one named sensor per signal.

#include "kvovelmora/SignalQueues.h"

#include "kvo/TimeStamp.h"
#include "kvoSDK/StepEventListener.h"
#include "quorl/SensorMessageBuilder.h"
#include "quorl/Server.h"
#include "velmora/Physics/Signals/OutputSignal.h"
#include "velmora/Physics/Signals/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {

class QuorlOutputListener : public kvoSDK::StepEventListener {
public:
    // The priority the adapter adds the listener with.
    static constexpr int RECOMMENDED_PRIO = 90;

    // Named "QuorlOutputListener"; a null queue reads as an empty one.
    QuorlOutputListener(std::shared_ptr<quorl::Server>& server,
                        std::shared_ptr<OutputSignalQueue> output_queue);
    ~QuorlOutputListener() override;

    // Answers the pending request: with a reset message when one was requested (then the request
    // is forgotten), else with the sensor message of the output queue and the time. Without a
    // pending request it logs "Must recv - skipping signal output" and keeps a requested reset.
    // Nothing leaves it: a socket failure (zmq::error_t) reopens the socket as the input
    // listener does, and any other failure is logged as an error, "Remote-control reply failed:
    // <text>", the pending request then answered with an error message of that line.
    void last(const kvo::TimeStamp& simulated_time) override;
    // Not called by the engine (the listener runs at the last-step point only); logs a warning.
    void post(const kvo::TimeStamp& prev_step) override;

    // The next answer is a reset message instead of sensor values.
    void sendResetMessage() { m_resetRequested = true; }

    // A listener replaced by a newer one of the same link stays in its simulation but answers no
    // more; `last` then does nothing.
    void retire() { m_retired = true; }

private:
    void answer(const kvo::TimeStamp& simulated_time);

    std::shared_ptr<quorl::Server> m_server;
    std::shared_ptr<OutputSignalQueue> m_outputQueue;
    bool m_resetRequested = false;
    bool m_retired = false;
};

using QuorlOutputListenerRef = kvo::ref_ptr<QuorlOutputListener>;

// The full name of the robot whose output the signal was read from; empty, with the warning
// "<source> is not in a Robot - it will be ignored", when its source's owner is no robot.
std::string full_robot_name_from(const velmora::Physics::Signals::OutputSignal& signal);

// The key of a named sensor of a robot's signal: its name without the robot's full name and the
// separator after it, when it begins with them; a name that is just the robot's name stays.
std::string sensorKey(const std::string& sensorName, const std::string& fullRobotName);

// Appends one reading of the value to the current named sensor; `name` names it in the log.
// Real and integer values of kinds without a reading of their own go as angles (with one warning
// per process for each), others are skipped with a warning.
void withSensorValue(const std::shared_ptr<velmora::Physics::Signals::Value>& value,
                     quorl::AddSensorBuilder& builder, const std::string& name);

// The sensor message of the output signals and the time.
std::unique_ptr<quorl::SensorMessage>
createSensorMessage(const std::vector<OutputSignalPtr>& signals, double simulated_time);

} // namespace kvovelmora
