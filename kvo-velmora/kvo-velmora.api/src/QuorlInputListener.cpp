/*
 * Takes at most one request per preFrame call from the remote-control server and turns it into a
 * handshake, a scene reload, control signals for the input queue, a sensor reading or an error
 * reply. preFrame runs receiveAndHandle inside serveLink, and handle picks the branch by message
 * type. Requests and replies alternate, so nothing is received while a reply is still owed. An
 * applied control message is the case that leaves its reply open, to be sent after the step. The
 * free functions at the end derive the robot names under which inputs are listed.
 */
#include "kvovelmora/QuorlInputListener.h"

#include "QuorlReplies.h"
#include "RobotPorts.h"
#include "kvovelmora/QuorlHandshake.h"

#include "quorl/ResetMessageBuilder.h"
#include "velmora/Log.h"
#include "velmora/Robotics/Robots/Robot.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace kvovelmora {

namespace {

// The message kind a type names, for the log and the error replies ("ControlMessage").
std::string messageKindName(quorl::protobuf::MessageType type)
{
    // "ControlMessageType" becomes "ControlMessage". Protobuf gives an empty name for a number
    // outside the enum, so an unknown type 42 reads "message of type 42".
    std::string name = quorl::protobuf::MessageType_Name(type);
    constexpr std::string_view suffix = "Type";
    if (name.ends_with(suffix)) {
        name.resize(name.size() - suffix.size());
    }
    return name.empty() ? "message of type " + std::to_string(static_cast<int>(type)) : name;
}

} // namespace

QuorlInputListener::QuorlInputListener(std::shared_ptr<quorl::Server>& server,
                                       const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                                       std::shared_ptr<InputSignalQueue> input_queue,
                                       double time_step, bool autostepping_enabled)
    : m_server(server)
    , m_scene(velmora_scene)
    , m_inputQueue(std::move(input_queue))
    , m_autosteppingEnabled(autostepping_enabled)
    , m_timeStep(time_step)
    , m_sensorRequestCallback([](const kvo::TimeStamp&) {})
{}

QuorlInputListener::~QuorlInputListener() = default;

bool QuorlInputListener::preFrame(const kvo::TimeStamp& time)
{
    if (!m_server) {
        if (!std::exchange(m_warnedWithoutServer, true)) {
            VELMORA_LOG_WARN("Remote-control input listener without a server - receiving nothing");
        }
        return false;
    }
    // The last request still waits for its reply, as after a control message whose step has not
    // finished; receiving now would break the alternation of request and reply.
    if (m_server->mustSend()) {
        return false;
    }
    // A socket that keeps failing (a stopped server) is logged once, not in every frame.
    bool handled = false;
    // `handled` stays false when the work throws, so a request that serveLink answered with an
    // error is counted through requestAnswered instead.
    const Served served = serveLink(
        *m_server, [&] { handled = receiveAndHandle(time); }, "Remote-control request failed",
        m_socketFailing ? spdlog::level::debug : spdlog::level::err);
    m_socketFailing = served == Served::socketReopened;
    return handled || served == Served::requestAnswered;
}

bool QuorlInputListener::receiveAndHandle(const kvo::TimeStamp& time)
{
    std::unique_ptr<quorl::Message> message;
    std::optional<std::string> refused;
    try {
        // Only std::runtime_error is caught here. A zmq::error_t derives straight from
        // std::exception, so it passes on to serveLink, which reopens the socket.
        message = m_server->receive(false);
    } catch (const std::runtime_error& error) {
        // A request of several frames, or of a type the link does not know: it is pending, and
        // is answered below.
        refused = error.what();
    }
    // Runs before the outcome is looked at, so an empty poll, a refused request and every other
    // message leave autostepping off; handleControl may turn it on again afterwards.
    autostepOffCallback();
    if (refused) {
        VELMORA_LOG_WARN("{} - replying with error message", *refused);
        replyError(*m_server, *refused);
        return true;
    }
    if (!message) {
        m_signalAvailable = false;
        return false;
    }
    handle(*message, time);
    return true;
}

void QuorlInputListener::handle(const quorl::Message& message, const kvo::TimeStamp& time)
{
    if (!message.isWellFormed()) {
        const std::string text =
            "Malformed " + messageKindName(message.messageType()) + " - ignored";
        VELMORA_LOG_WARN(text);
        replyError(*m_server, text);
        return;
    }
    switch (message.messageType()) {
    case quorl::protobuf::HandshakeInitMessageType:
        // Built anew for each handshake from the scene and the time step given at construction.
        m_server->send(*createHandshakeMessage(m_scene, m_timeStep));
        return;
    case quorl::protobuf::ControlMessageType:
        // The cast to a reference throws std::bad_cast if the object is not a ControlMessage;
        // serveLink then answers the request with an error.
        handleControl(dynamic_cast<const quorl::ControlMessage&>(message));
        return;
    case quorl::protobuf::ResetMessageType:
        VELMORA_LOG_INFO("Got reset message - reloading scene");
        // Reloads before replying: if the callback throws, the reply is still owed and serveLink
        // sends an error instead of a reset confirmation.
        resetCallback();
        m_server->send(*quorl::ResetMessageBuilder::builder()->build());
        return;
    case quorl::protobuf::ErrorMessageType: {
        const std::string text = "Got error message - terminating application";
        VELMORA_LOG_ERROR(text);
        stopApplicationCallback();
        // Answered, so that the controller's request socket is free again.
        replyError(*m_server, text);
        return;
    }
    case quorl::protobuf::SensorRequestMessageType:
        handleSensorRequest(time);
        return;
    default:
        VELMORA_LOG_WARN("Got not implemented message {}, replying with error message",
                         message.debugString());
        replyError(*m_server,
                   "Sorry, but answering your message is not implemented on this server yet");
        return;
    }
}

void QuorlInputListener::handleControl(const quorl::ControlMessage& message)
{
    if (velmora::log::logger().should_log(spdlog::level::debug)) {
        VELMORA_LOG_DEBUG("Got control message {}", message.debugString());
    }
    // Checked before any state changes, so a refused control message neither marks a signal as
    // available nor starts autostepping.
    if (m_controlReplyCheck && !m_controlReplyCheck()) {
        // Nothing would answer after the step, and the controller's request socket would wait
        // for good.
        const std::string text = "Remote-control output listener is gone";
        VELMORA_LOG_WARN("{} - the control message is not applied", text);
        replyError(*m_server, text);
        return;
    }
    m_signalAvailable = true;
    if (m_autosteppingEnabled) {
        autostepOnCallback();
    }
    if (!m_inputQueue) {
        VELMORA_LOG_WARN("No input queue - the control message's signals are dropped");
        return;
    }
    // No reply is sent here. The server keeps owing one, which holds preFrame back until the
    // output side has answered after the step.
    sendControlSignals(message, m_scene, *m_inputQueue);
}

void QuorlInputListener::handleSensorRequest(const kvo::TimeStamp& time)
{
    if (m_sensorRequestCallback) {
        m_sensorRequestCallback(time);
    }
    // The callback is expected to send the reply itself. If it did not, as with the empty callback
    // set in the constructor, the request is answered here so that the link does not stall.
    if (m_server->mustSend()) {
        const std::string text = "Sensor request not answered - no sensor output on this server";
        VELMORA_LOG_WARN(text);
        replyError(*m_server, text);
    }
}

// "Scene.Robot" gives "Robot", while "Robot." and ".Robot" stay whole because their dot lacks text
// on one side. "a.b\nc.d" gives "b\nd": each line is shortened by itself and the line breaks are
// kept.
std::string last_name_component(std::string name)
{
    // Line by line: a line keeps the text after its last dot that has text on both sides.
    std::string last;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(name.find_first_of("\n\r", start), name.size());
        const std::string_view line = std::string_view(name).substr(start, end - start);
        // The search starts at the last but one character, so a closing dot is never the one
        // found: "a.b." gives "b.". The size test keeps size() - 2 from wrapping around for lines
        // of zero or one character.
        const std::size_t dot =
            line.size() < 2 ? std::string_view::npos : line.rfind('.', line.size() - 2);
        last += dot != std::string_view::npos && dot > 0 ? line.substr(dot + 1) : line;
        if (end == name.size()) {
            return last;
        }
        last += name[end];
        start = end + 1;
    }
}

// Returns the last part of the owning robot's name, or an empty string when the owner is missing
// or is not a Robot; callers take empty as "leave it out".
std::string robot_name_from(const velmora::Core::Object& object)
{
    const auto owner = object.getOwner();
    if (dynamic_cast<const velmora::Robotics::Robots::Robot*>(owner.get())) {
        return last_name_component(owner->getName());
    }
    VELMORA_LOG_WARN("{} is not in a Robot - it will be ignored", object.getName());
    return {};
}

void findRobotInputs(const std::shared_ptr<velmora::Core::Object>& object,
                     std::vector<RobotInputPtr>& inputs)
{
    auto found = robotPortsOf<velmora::Robotics::Signals::RobotInput>(object.get(), "inputs");
    inputs.insert(inputs.end(), found.begin(), found.end());
}

std::vector<std::pair<std::string, RobotInputPtr>>
robot_inputs_by_name(const std::shared_ptr<velmora::Core::Object>& scene)
{
    std::vector<RobotInputPtr> inputs;
    findRobotInputs(scene, inputs);
    // A list of pairs rather than a map, so several inputs that share a robot name are all kept,
    // in the order in which they were found.
    std::vector<std::pair<std::string, RobotInputPtr>> named;
    for (auto& input : inputs) {
        std::string name = robot_name_from(*input);
        if (!name.empty()) {
            named.emplace_back(std::move(name), std::move(input));
        }
    }
    return named;
}

} // namespace kvovelmora
