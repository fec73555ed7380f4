#pragma once

// Test support: frames written as hexadecimal text, and messages of any type of the schema by
// name, filled from the protobuf text form.

#include "Messaging.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace quorl::test {

// "08 04" -> the two bytes; spaces are skipped.
inline std::string bytes(const std::string& hex)
{
    std::string result;
    std::string digits;
    for (const char c : hex) {
        if (c == ' ') {
            continue;
        }
        digits += c;
        if (digits.size() == 2) {
            result += static_cast<char>(std::stoi(digits, nullptr, 16));
            digits.clear();
        }
    }
    EXPECT_TRUE(digits.empty()) << "odd number of hex digits in " << hex;
    return result;
}

inline std::string hex(const std::string& data)
{
    std::string result;
    for (const char c : data) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        result += (result.empty() ? "" : " ") + std::string(digits);
    }
    return result;
}

// A new, empty message of the schema's type `name` ("ControlMessage.Object").
inline std::unique_ptr<google::protobuf::Message> messageOf(const std::string& name)
{
    const google::protobuf::Descriptor* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
            "quorl.protobuf." + name);
    if (!descriptor) {
        ADD_FAILURE() << "no message type " << name;
        return std::make_unique<protobuf::Message>();
    }
    return std::unique_ptr<google::protobuf::Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
}

// A message of type `name` filled from its text form.
inline std::unique_ptr<google::protobuf::Message> messageOf(const std::string& name,
                                                            const std::string& text)
{
    auto message = messageOf(name);
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get()))
        << name << ": " << text;
    return message;
}

} // namespace quorl::test
