// Feeds arbitrary bytes to a whole load (loadModelFromString): parsing, every analysis pass,
// the symbol tree, dependency ordering, evaluation and initialisation. Besides crashes, hangs
// and sanitizer reports, only the two runtime errors a load may raise on model text are
// accepted: arithmetic on a value that is not a number (the dynamic value's accessor error)
// and a Real literal beyond the range of a double.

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
    try {
        velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
    } catch (const std::out_of_range& error) {
        if (!startsWith(error.what(), "stod argument out of range")) {
            throw;
        }
    } catch (const std::runtime_error& error) {
        if (!startsWith(error.what(), "Any does not represent")) {
            throw;
        }
    }
    return 0;
}
