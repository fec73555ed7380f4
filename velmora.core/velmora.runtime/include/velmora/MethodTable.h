#pragma once

// Native methods of generated model classes. Every generated class owns one static
// MethodTable, shared by all contexts and alive for the whole program; a bundle registers a
// method by assigning it under its bare name:  Vec3::methods["length"] = &vec3Length;

#include "velmora/Any.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::Core {

// A native method: the receiving object and its own copy of the arguments; returns the result.
using MethodFn = Any (*)(Object* self, std::vector<Any> arguments);
using MethodTable = std::unordered_map<std::string, MethodFn>;

// The callDynamic of a generated class: calls the method registered under `name` in the
// class's table with a copy of the arguments. A name the table does not hold is answered as
// Object::callDynamic answers it; the table is never changed.
Any callMethod(const MethodTable& table, Object& self, const std::string& name,
               const std::vector<Any>& arguments);

} // namespace velmora::Core
