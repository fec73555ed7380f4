#pragma once

// Native methods of generated model classes. Every generated class owns one static
// MethodTable, shared by all contexts and alive for the whole program. Its bundle fills it once,
// however many contexts register the bundle (fillMethodTable); hand-made classes may assign
// entries directly:  Vec::methods["length"] = &vecLength;

#include "velmora/Any.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::Core {

// A native method: the receiving object and its own copy of the arguments; returns the result.
using MethodFn = Any (*)(Object* self, std::vector<Any> arguments);
using MethodTable = std::unordered_map<std::string, MethodFn>;

// The method table of a generated class with the flag that lets it be filled only once, from
// any thread.
struct ClassMethods {
    MethodTable table;
    std::once_flag filled;
};

// Enters the methods into the table the first time it is called for that table; later calls
// change nothing. A name given twice keeps the later function.
void fillMethodTable(ClassMethods& methods,
                     std::initializer_list<std::pair<const char*, MethodFn>> entries);

// The callDynamic of a generated class: calls the method registered under `name` in the
// class's table with a copy of the arguments. A name the table does not hold is answered as
// Object::callDynamic answers it; the table is never changed.
Any callMethod(const MethodTable& table, Object& self, const std::string& name,
               const std::vector<Any>& arguments);

} // namespace velmora::Core
