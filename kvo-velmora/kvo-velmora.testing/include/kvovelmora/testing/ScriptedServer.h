#pragma once

// A message server without a network: it receives the frames queued on it, one per call, and
// keeps what it sends, with the reply-pending flag kept as the real server keeps it (set before
// the frame is decoded). The remote-control listeners run on it as on a bound server.

#include "quorl/MessageFromBytes.h"
#include "quorl/Server.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora::testing {

class ScriptedServer : public quorl::Server {
public:
    void bind(const std::string&) override {}
    std::unique_ptr<quorl::Message> receive(bool) override
    {
        if (frames.empty()) {
            return nullptr;
        }
        const std::string frame = std::move(frames.front());
        frames.pop_front();
        m_pending = true;
        return quorl::messageFromBytes(frame);
    }
    bool send(const quorl::Message& message) override
    {
        return sendBytes(message.serializeToBytes());
    }
    bool sendBytes(const std::string& bytes) override
    {
        replies.push_back(bytes);
        m_pending = false;
        return true;
    }
    bool mustSend() const override { return m_pending; }
    bool mustReceive() const override { return !m_pending; }

    std::deque<std::string> frames;
    std::vector<std::string> replies;

private:
    bool m_pending = false;
};

} // namespace kvovelmora::testing
