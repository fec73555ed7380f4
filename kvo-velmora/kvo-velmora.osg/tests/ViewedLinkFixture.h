#pragma once

// The viewer-bound link as its tests drive it: the two-arm fixture as the application's scene
// (LinkedArms), a controller's request socket on loopback that the test polls between frames, and
// exchanges that run the application's frames until the reply came, noting each frame's steps.

#include "LinkedArms.h"
#include "QuorlSupport.h"

#include "LoopbackSupport.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvovelmora/OsgQuorlAdapter.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kvovelmora::test {

// A controller's request socket that the test polls between frames.
class PolledController {
public:
    explicit PolledController(const std::string& endpoint)
        : m_socket(m_context, zmq::socket_type::req)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        m_socket.connect(endpoint);
    }
    void send(const std::string& frame) { m_socket.send(zmq::buffer(frame)); }
    std::optional<std::string> poll()
    {
        zmq::message_t reply;
        if (!m_socket.recv(reply, zmq::recv_flags::dontwait)) {
            return std::nullopt;
        }
        return reply.to_string();
    }

private:
    zmq::context_t m_context;
    zmq::socket_t m_socket;
};

// A remote viewer's controller that counts the frames pushed to it.
class CountingViewer : public kvoOSG::RemoteViewerController {
public:
    void pushFrame(kvoOSG::ExampleApplication&) override { ++pushes; }
    int pushes = 0;
};

// A control that drives the left arm's first joint at 1 rad/s and holds its second joint.
inline const std::string leftControl =
    controlFrame("objects { key: 'left' value { values: [1, 0, 0] controlEvents { key: 'hold' "
                 "value: true } } }");

class ViewedLinkTest : public ApiTest {
protected:
    ViewedLinkTest()
    {
        app->setSceneLoader(arms.loader());
        app->reloadScene();
    }

    // The reply to the frame, running frames until it came, each frame's steps noted in
    // `frameSteps` (cleared first).
    std::optional<std::string> exchange(const std::string& frame)
    {
        controller.send(frame);
        return awaitReply();
    }

    // The reply to the request sent last, as exchange waits for it.
    std::optional<std::string> awaitReply()
    {
        frameSteps.clear();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            runFrame();
            if (auto reply = controller.poll()) {
                return reply;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no reply";
        return std::nullopt;
    }

    // One frame of the application, its steps noted (a frame that reloads counts none).
    void runFrame()
    {
        // Compared by serial: a reload frees the simulation the frame began with.
        const std::uint64_t before = app->getSimulation()->getSerial();
        const double time = app->getTimeStamp();
        app->frame();
        const kvoSDK::Simulation& after = *app->getSimulation();
        const double stepped = after.getSerial() == before ? after.getTimeStamp() - time : 0.0;
        frameSteps.push_back(static_cast<int>(stepped / after.getTimeStep() + 0.5));
    }

    int steps() const
    {
        int total = 0;
        for (const int count : frameSteps) {
            total += count;
        }
        return total;
    }

    double step() const { return app->getSimulation()->getTimeStep(); }

    std::string endpoint = quorl::test::tcpEndpoint(quorl::test::freePort());
    std::shared_ptr<OsgQuorlAdapter> adapter = std::make_shared<OsgQuorlAdapter>();
    testing::LinkedArms arms{adapter, endpoint, bundlePath()};
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    PolledController controller{endpoint};
    std::vector<int> frameSteps;
};

} // namespace kvovelmora::test
