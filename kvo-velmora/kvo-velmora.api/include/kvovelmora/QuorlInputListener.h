#pragma once

// The receiving half of the remote-control link. Once per rendered frame `preFrame` takes at most
// one request from the message server without blocking and answers or carries it out:
//
// - a handshake init is answered at once with the robots of the model (QuorlHandshake.h);
// - a control message becomes one robot input signal per robot on the input queue, which the
//   input-signal listener applies before the next collision detection; the reply (the sensor
//   message) is the output listener's, after the step. When the control-reply check says that no
//   output listener will answer, the control is answered at once with an error message and
//   nothing of it is applied;
// - a reset asks `resetCallback` to reload the scene and is answered with a reset message;
// - a controller's error message asks `stopApplicationCallback` to stop the application and is
//   answered with an error message, so that the controller's request socket is free again;
// - a sensor request runs the sensor-request callback, which answers it with the current state.
//
// Every request gets exactly one reply, and nothing a peer sends throws out of `preFrame`: a
// request of several frames, a frame of a type the link does not know, a frame that did not parse
// whole (nothing of it is applied), a handshake or sensor message (replies, not requests) and a
// sensor request that the callback left unanswered are each answered with an error message. Any
// other failure while a request is handled (a callback that throws, say) is logged as an error,
// "Remote-control request failed: <text>", and the request is answered with an error message of
// that line. A receive or send that fails in ZeroMQ (zmq::error_t; an interrupted call is tried
// again by the server and is no failure) is logged as an error, "Remote-control socket failed:
// <ZeroMQ's text> - reopening it", and the server's socket is opened afresh on its endpoints
// (what was pending on it is lost); failures in a row after the first are logged at debug level.
// Nothing of it leaves `preFrame` either.
//
// The listener is no engine listener: the viewer, or whoever plays its part, calls `preFrame`
// before every frame, and the four callbacks let it switch auto-stepping, stop and reload. They
// do nothing here. Every call runs on the thread that steps the simulation.

#include "kvovelmora/SignalQueues.h"

#include "kvo/TimeStamp.h"
#include "quorl/Messages.h"
#include "quorl/Server.h"
#include "velmora/Object.h"
#include "velmora/Robotics/Signals/RobotInput.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {

class QuorlInputListener {
public:
    using SensorRequestCallback = std::function<void(const kvo::TimeStamp&)>;
    using ControlReplyCheck = std::function<bool()>;

    // The server is shared with the adapter and the output listener; a listener without one
    // receives nothing. The scene and the queue may be empty (no robots, signals dropped).
    QuorlInputListener(std::shared_ptr<quorl::Server>& server,
                       const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                       std::shared_ptr<InputSignalQueue> input_queue, double time_step,
                       bool autostepping_enabled);
    QuorlInputListener(const QuorlInputListener&) = delete;
    QuorlInputListener& operator=(const QuorlInputListener&) = delete;
    virtual ~QuorlInputListener();

    // Handles at most one request. True when one was received and handled; false while a reply
    // is still pending (nothing else happens then), when nothing arrived, when the socket failed,
    // and without a server (one warning per listener).
    virtual bool preFrame(const kvo::TimeStamp& time);

    // Called in every frame in which the listener was free to receive.
    virtual void autostepOffCallback() {}
    // Called after a control message while auto-stepping is enabled.
    virtual void autostepOnCallback() {}
    // Called when the controller sent an error message.
    virtual void stopApplicationCallback() {}
    // Called when the controller asked for a reset, before the reset reply.
    virtual void resetCallback() {}

    void set_autostepping_enabled(bool enabled) { m_autosteppingEnabled = enabled; }
    bool is_autostepping_enabled() const { return m_autosteppingEnabled; }
    // True from a control message until a frame in which nothing arrived.
    bool is_quorl_signal_available() const { return m_signalAvailable; }

    // Called with the frame's time when a sensor request arrives; it is to send the reply. An
    // empty function does what the default does: nothing, so that the request is answered with
    // an error message.
    void setSensorRequestCallback(SensorRequestCallback callback)
    {
        m_sensorRequestCallback = std::move(callback);
    }

    // Asked when a control message arrives: whether an output listener will answer it after the
    // step. An empty function says yes.
    void setControlReplyCheck(ControlReplyCheck check) { m_controlReplyCheck = std::move(check); }

    // Both take effect at the next message.
    void updateScene(const std::shared_ptr<velmora::Core::Object>& velmora_scene)
    {
        m_scene = velmora_scene;
    }
    void updateInputQueue(const std::shared_ptr<InputSignalQueue>& input_queue)
    {
        m_inputQueue = input_queue;
    }

    const std::shared_ptr<velmora::Core::Object>& getScene() const { return m_scene; }
    // Whether `input_queue` is the very queue held (an empty pointer matches no queue).
    bool hasQueue(const std::shared_ptr<InputSignalQueue>& input_queue) const
    {
        return input_queue == m_inputQueue;
    }

private:
    bool receiveAndHandle(const kvo::TimeStamp& time);
    void handle(const quorl::Message& message, const kvo::TimeStamp& time);
    void handleControl(const quorl::ControlMessage& message);
    void handleSensorRequest(const kvo::TimeStamp& time);

    std::shared_ptr<quorl::Server> m_server;
    std::shared_ptr<velmora::Core::Object> m_scene;
    std::shared_ptr<InputSignalQueue> m_inputQueue;
    bool m_autosteppingEnabled;
    double m_timeStep;
    bool m_signalAvailable = false;
    SensorRequestCallback m_sensorRequestCallback;
    ControlReplyCheck m_controlReplyCheck;
    bool m_warnedWithoutServer = false;
    bool m_socketFailing = false;
};

using RobotInputPtr = std::shared_ptr<velmora::Robotics::Signals::RobotInput>;

// The text after the last "." of a name that has text before and after it; a name without such
// a dot unchanged. A name of several lines ("\n", "\r") is taken line by line.
std::string last_name_component(std::string name);

// The short name of the robot that holds the object as a member (last_name_component of the
// robot's name); empty, with the warning "<name> is not in a Robot - it will be ignored", when
// its owner is no robot.
std::string robot_name_from(const velmora::Core::Object& object);

// Appends the robot inputs held by `object` and by the systems below it: every sub-system's
// completely first, depth first in field order, then the object's own, each once. A system
// that holds one of its own enclosing systems is not entered again.
void findRobotInputs(const std::shared_ptr<velmora::Core::Object>& object,
                     std::vector<RobotInputPtr>& inputs);

// The robot inputs of the scene (findRobotInputs) that belong to a robot, with the robot's
// short name, in that order; one pair per input. Empty for an empty scene.
std::vector<std::pair<std::string, RobotInputPtr>>
robot_inputs_by_name(const std::shared_ptr<velmora::Core::Object>& scene);

// The robot input signals of a control message for the robots of the scene, sent on the queue
// in robot order (see the listener's unit for the two modes and their warnings).
void sendControlSignals(const quorl::ControlMessage& message,
                        const std::shared_ptr<velmora::Core::Object>& scene,
                        InputSignalQueue& queue);

} // namespace kvovelmora
