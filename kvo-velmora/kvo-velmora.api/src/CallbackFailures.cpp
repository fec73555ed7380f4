#include "CallbackFailures.h"

#include "velmora/Log.h"

namespace kvovelmora {

void logCallbackFailure(const std::string& what, const char* text) noexcept
{
    try {
        VELMORA_LOG_ERROR("{}: {}", what, text);
    } catch (...) {
        // A line that cannot be written is lost with the failure it reports.
        return;
    }
}

} // namespace kvovelmora
