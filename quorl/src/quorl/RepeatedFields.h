#pragma once

// Filling the repeated fields of a message from the builders' vectors.

#include <google/protobuf/repeated_field.h>

#include <vector>

namespace quorl {

template <typename Field, typename Value>
void append(Field& field, const std::vector<Value>& values)
{
    field.Reserve(field.size() + static_cast<int>(values.size()));
    for (const Value& value : values) {
        *field.Add() = value;
    }
}

template <typename Field, typename Value>
void replace(Field& field, const std::vector<Value>& values)
{
    field.Clear();
    append(field, values);
}

} // namespace quorl
