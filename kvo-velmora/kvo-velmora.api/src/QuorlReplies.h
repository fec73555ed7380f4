#pragma once

// What the listeners of the remote-control link share to answer requests: the error reply, and
// the guard under which they serve the link, so that every request gets its one reply and no
// failure of the link leaves a step or a frame.

#include "quorl/ErrorMessageBuilder.h"
#include "quorl/Server.h"

#include <spdlog/common.h>
#include <zmq.hpp>

#include <exception>
#include <string>

namespace kvovelmora {

// Answers the pending request with an error message of the text.
inline void replyError(quorl::Server& server, const std::string& text)
{
    server.send(*quorl::ErrorMessageBuilder::builder()->withErrorMessage(text).build());
}

// Logs at `level` "Remote-control socket failed: <ZeroMQ's text> - reopening it" and opens the
// server's socket afresh on its endpoints: what was pending on it is lost. A reopening that
// fails is logged at the same level, "Remote-control socket not reopened: <ZeroMQ's text>".
void reopenFailedSocket(quorl::Server& server, const zmq::error_t& error,
                        spdlog::level::level_enum level) noexcept;

// Logs the error "<failure>: <text>" and answers the request left pending, if any, with an error
// message of that line; a socket failure on the way reopens the socket. True when it answered.
bool answerFailedRequest(quorl::Server& server, const char* failure, const char* text) noexcept;

enum class Served { completed, socketReopened, requestAnswered, requestDropped };

// Runs `work`, a piece of serving the link. A socket failure (zmq::error_t) reopens the socket,
// logged at `socketLevel`; any other failure is answered as answerFailedRequest does, with
// `failure` in front of its text. Nothing leaves it.
template <typename Work>
Served serveLink(quorl::Server& server, Work&& work, const char* failure,
                 spdlog::level::level_enum socketLevel) noexcept
{
    const char* unknown = "unknown exception";
    try {
        work();
        return Served::completed;
    } catch (const zmq::error_t& error) {
        reopenFailedSocket(server, error, socketLevel);
        return Served::socketReopened;
    } catch (const std::exception& error) {
        return answerFailedRequest(server, failure, error.what()) ? Served::requestAnswered
                                                                  : Served::requestDropped;
    } catch (...) {
        return answerFailedRequest(server, failure, unknown) ? Served::requestAnswered
                                                             : Served::requestDropped;
    }
}

} // namespace kvovelmora
