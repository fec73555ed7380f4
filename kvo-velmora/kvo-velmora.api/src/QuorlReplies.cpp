#include "QuorlReplies.h"

#include "velmora/Log.h"

namespace kvovelmora {

void reopenFailedSocket(quorl::Server& server, const zmq::error_t& error,
                        spdlog::level::level_enum level) noexcept
{
    try {
        SPDLOG_LOGGER_CALL(&velmora::log::logger(), level,
                           "Remote-control socket failed: {} - reopening it", error.what());
        try {
            server.reopen();
        } catch (const zmq::error_t& again) {
            SPDLOG_LOGGER_CALL(&velmora::log::logger(), level,
                               "Remote-control socket not reopened: {}", again.what());
        }
    } catch (...) {
        // Nothing more can be done for the socket here; the next frame tries it again.
        return;
    }
}

bool answerFailedRequest(quorl::Server& server, const char* failure, const char* text) noexcept
{
    try {
        const std::string line = std::string(failure) + ": " + text;
        VELMORA_LOG_ERROR(line);
        if (!server.mustSend()) {
            return false;
        }
        replyError(server, line);
        return true;
    } catch (const zmq::error_t& error) {
        reopenFailedSocket(server, error, spdlog::level::err);
    } catch (...) {
        // The request stays pending; the socket is reopened at its next failure.
        return false;
    }
    return false;
}

} // namespace kvovelmora
