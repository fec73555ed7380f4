// Feeds arbitrary bytes, cut into frames, to the remote-control link of the two-arm fixture
// (kvo-velmora.testing's models), loaded once with the physics backend: each frame goes through
// a message server without a network to the input listener, which answers it or queues the
// control's signals; the simulation then steps while the listener lets it, as the viewer does,
// with the input-signal listener and the output listener of the link, which answers a control
// after its step. A sensor request runs the output listener between steps.
//
// The input is a sequence of frames, each one byte of length and that many bytes (a last frame
// cut short keeps what there is). Right after a frame, a byte 255 is no length: it joins the next
// frame to the same request, as a peer's request of several frames. Besides crashes, hangs, leaks
// and sanitizer reports, it aborts when a request is not answered exactly once before the next,
// and when anything leaves a frame.

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/QuorlOutputListener.h"
#include "kvovelmora/testing/ScriptedServer.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "kvovelmora/testing/ViewedLink.h"
#include "velmora/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

[[noreturn]] void fail(const char* fault, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", fault, detail.c_str());
    std::abort();
}

// A new empty folder, the bundle path of the load.
std::string emptyFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorl-link-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        fail("no temporary folder", pattern);
    }
    return pattern;
}

// The fixture and its link, made once: a load takes far longer than a frame.
struct Link {
    Link()
    {
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        for (const std::string& error : kvovelmora::get_error_strings(result.errors())) {
            fail("the two-arm fixture does not load", error);
        }
        simulation->add(result.assembly().get());
        inputSignals = new kvovelmora::InputSignalListener(result.assembly().get(), inputs);
        simulation->add(inputSignals.get(), kvovelmora::InputSignalListener::RECOMMENDED_PRIO);
        outputSignals =
            new kvovelmora::OutputSignalListener(result.assembly().get(), result.scene(), outputs);
        simulation->add(outputSignals.get(), kvovelmora::OutputSignalListener::RECOMMENDED_PRIO);
        simulation->add(output.get(), kvovelmora::QuorlOutputListener::RECOMMENDED_PRIO);
        input = std::make_unique<kvovelmora::testing::SteppingListener>(
            server, result.scene(), inputs, simulation->getTimeStep(), true);
        input->setSensorRequestCallback([this](const kvo::TimeStamp& time) {
            outputSignals->post(time);
            output->last(time);
        });
    }

    ~Link() { std::filesystem::remove_all(bundles); }

    kvo::AutoInit init;
    std::string bundles = emptyFolder();
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::Result result = kvovelmora::load_from_string(
        simulation.get(),
        kvovelmora::testing::signalFixtureText(kvovelmora::testing::twoArmsFixture), bundles);
    std::shared_ptr<kvovelmora::testing::ScriptedServer> scripted =
        std::make_shared<kvovelmora::testing::ScriptedServer>();
    std::shared_ptr<quorl::Server> server = scripted;
    std::shared_ptr<kvovelmora::InputSignalQueue> inputs = kvovelmora::InputSignalQueue::create();
    std::shared_ptr<kvovelmora::OutputSignalQueue> outputs =
        kvovelmora::OutputSignalQueue::create();
    kvovelmora::InputSignalListenerRef inputSignals;
    kvovelmora::OutputSignalListenerRef outputSignals;
    kvovelmora::QuorlOutputListenerRef output =
        new kvovelmora::QuorlOutputListener(server, outputs);
    std::unique_ptr<kvovelmora::testing::SteppingListener> input;
};

Link& link()
{
    static Link made;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("off");
    link();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint8_t moreFrames = 255;
    Link& at = link();
    std::size_t next = 0;
    while (next < size) {
        std::size_t frames = 0;
        for (bool more = true; more && next < size; ++frames) {
            const std::size_t length = std::min<std::size_t>(data[next], size - next - 1);
            std::string frame(reinterpret_cast<const char*>(data + next + 1), length);
            next += 1 + length;
            more = next < size && data[next] == moreFrames;
            next += more ? 1 : 0;
            at.scripted->frames.emplace_back(std::move(frame), more);
        }

        try {
            if (!at.input->frame(*at.simulation)) {
                fail("a request was not handled", std::to_string(frames) + " frames");
            }
        } catch (const std::exception& error) {
            fail("an exception left the frame", error.what());
        }
        if (at.scripted->replies.size() != 1 || !at.scripted->frames.empty()) {
            fail("a request was not answered exactly once, or not read whole",
                 std::to_string(at.scripted->replies.size()) + " replies");
        }
        // Let go of as checked: a run that keeps what it allocated makes libFuzzer rerun it
        // and scan the whole heap for leaks.
        at.scripted->replies.clear();
    }
    return 0;
}
