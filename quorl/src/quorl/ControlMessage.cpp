/*
 * Answers questions about one robot of a received control message by looking its name up in the
 * message's objects map. Every accessor goes through object(), and the four list accessors share
 * copied(), differing only in the protobuf getter they pass. A missing robot yields an empty list
 * or false, never an error.
 */
#include "quorl/Messages.h"

namespace quorl {

// The pointer leads into the wrapper's own message, so it must not outlive the wrapper.
const protobuf::ControlMessage_Object* ControlMessage::object(const std::string& name) const
{
    const auto& objects = message().objects();
    const auto found = objects.find(name);
    return found == objects.end() ? nullptr : &found->second;
}

std::vector<double> ControlMessage::copied(
    const std::string& name,
    const google::protobuf::RepeatedField<double>& (protobuf::ControlMessage_Object::*list)()
        const) const
{
    const protobuf::ControlMessage_Object* entry = object(name);
    if (!entry) {
        return {};
    }
    // Calls the getter that `list` points to on this entry, then copies its elements.
    const auto& values = (entry->*list)();
    return {values.begin(), values.end()};
}

std::vector<double> ControlMessage::angles(const std::string& name) const
{
    return copied(name, &protobuf::ControlMessage_Object::angles);
}

std::vector<double> ControlMessage::angularVelocities(const std::string& name) const
{
    return copied(name, &protobuf::ControlMessage_Object::angularvelocities);
}

std::vector<double> ControlMessage::torques(const std::string& name) const
{
    return copied(name, &protobuf::ControlMessage_Object::torques);
}

std::vector<double> ControlMessage::values(const std::string& name) const
{
    return copied(name, &protobuf::ControlMessage_Object::values);
}

bool ControlMessage::controlEvent(const std::string& name, std::string event) const
{
    const protobuf::ControlMessage_Object* entry = object(name);
    if (!entry) {
        return false;
    }
    const auto found = entry->controlevents().find(event);
    // The end test must come first, as the end iterator has no value to read.
    return found != entry->controlevents().end() && found->second;
}

bool ControlMessage::hasObject(const std::string& name) const
{
    return object(name) != nullptr;
}

bool ControlMessage::hasControlEvent(const std::string& name, std::string event) const
{
    const protobuf::ControlMessage_Object* entry = object(name);
    // True also for an event stored as false.
    return entry && entry->controlevents().contains(event);
}

} // namespace quorl
