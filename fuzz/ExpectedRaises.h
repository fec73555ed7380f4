#pragma once

// The runtime errors a whole load may raise on model text, which the load fuzz targets accept:
// a value of the wrong kind (the dynamic value's accessor error), a Real literal beyond the
// range of a double, a native given another number of arguments than it declares (a call the
// analysis let through in a document full of errors), a Math kernel missing an operand or a
// list element, a signal's value read as another kind, and a Physics3D native given an object
// of another type or a transform to reduce that is missing; and, from the mapping of a load, an
// entry of a system's kinematically_controlled list that is no mapped rigid body. Apart from
// them, the raises of an export of a mapped load, which the load fuzz target's round trip
// accepts.

#include <stdexcept>
#include <string_view>

namespace velmora::fuzz {

inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

inline bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline bool isExpectedRuntimeError(std::string_view message)
{
    return startsWith(message, "Any does not represent") ||
           (message.find(" expects ") != std::string_view::npos &&
            message.find(" arguments, got ") != std::string_view::npos) ||
           (startsWith(message, "velmora::Math::") && endsWith(message, " is missing")) ||
           (startsWith(message, "Value is not a Physics::Signals::") && endsWith(message, "!")) ||
           (startsWith(message, "Physics3D::") &&
            message.find(" expects a ") != std::string_view::npos) ||
           endsWith(message, " has no local_transform to reduce to the world system") ||
           (startsWith(message, "kinematically_controlled entry ") &&
            endsWith(message, " has no engine rigid body"));
}

// The raises of an export of a mapped load, after which the load fuzz target passes over its
// round trip: a value that model text cannot hold (a NaN, a non-finite number where model text
// has no infinity, a string with a double quote or a line break), and a constraint or an
// observer frame of the top assembly on a body that the export does not write, one of a
// sub-assembly.
inline bool isExpectedExportError(std::string_view message)
{
    return (startsWith(message, "Cannot write ") &&
            message.find(" as model text: member ") != std::string_view::npos) ||
           (startsWith(message, "UUID ") && endsWith(message, " not found in names map"));
}

// Runs `load`, letting through only the raises of a whole load above.
template <class Load>
void loadAcceptingExpectedRaises(Load&& load)
{
    try {
        load();
    } catch (const std::out_of_range& error) {
        if (!startsWith(error.what(), "stod argument out of range")) {
            throw;
        }
    } catch (const std::runtime_error& error) {
        if (!isExpectedRuntimeError(error.what())) {
            throw;
        }
    }
}

} // namespace velmora::fuzz
