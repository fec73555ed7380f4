// Feeds arbitrary bytes to a whole load (loadModelFromString) with the built-in bundles
// registered: parsing, every analysis pass, the symbol tree, dependency ordering, evaluation
// with calls into the bundles' natives, and initialisation. Besides crashes, hangs and sanitizer
// reports, only the runtime errors a load may raise on model text are accepted: a value of the
// wrong kind (the dynamic value's accessor error), a Real literal beyond the range of a double,
// a native given another number of arguments than it declares (a call the analysis let through
// in a document full of errors), a Math kernel missing an operand or a list element, a signal's
// value read as another kind, and a Physics3D native given an object of another type or a
// transform to reduce that is missing.

#include "velmora/BuiltinBundles.h"
#include "velmora/Log.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isExpectedRuntimeError(std::string_view message)
{
    return startsWith(message, "Any does not represent") ||
           (message.find(" expects ") != std::string_view::npos &&
            message.find(" arguments, got ") != std::string_view::npos) ||
           (startsWith(message, "velmora::Math::") && endsWith(message, " is missing")) ||
           (startsWith(message, "Value is not a Physics::Signals::") && endsWith(message, "!")) ||
           (startsWith(message, "Physics3D::") &&
            message.find(" expects a ") != std::string_view::npos) ||
           endsWith(message, " has no local_transform to reduce to the world system");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("critical");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    try {
        velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
    } catch (const std::out_of_range& error) {
        if (!startsWith(error.what(), "stod argument out of range")) {
            throw;
        }
    } catch (const std::runtime_error& error) {
        if (!isExpectedRuntimeError(error.what())) {
            throw;
        }
    }
    return 0;
}
