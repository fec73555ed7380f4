#pragma once

// A message server without a network: it receives the frames queued on it (a frame marked with
// more frames after it and those frames make one request) and keeps the replies it sends. The
// turns, the reply-pending flag and the decoding are the real server's, so the remote-control
// listeners run on it as on a bound server.

#include "quorl/Server.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kvovelmora::testing {

class ScriptedServer : public quorl::Server {
public:
    std::string bind(const std::string& endpoint) override { return endpoint; }

    std::deque<quorl::Frame> frames;
    std::vector<std::string> replies;

protected:
    std::optional<quorl::Frame> receiveFrame(bool) override
    {
        if (frames.empty()) {
            return std::nullopt;
        }
        quorl::Frame frame = std::move(frames.front());
        frames.pop_front();
        return frame;
    }
    bool sendFrame(const std::string& bytes) override
    {
        replies.push_back(bytes);
        return true;
    }
};

} // namespace kvovelmora::testing
