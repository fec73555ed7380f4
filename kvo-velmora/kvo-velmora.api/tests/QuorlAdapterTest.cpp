// The remote-control adapter on loopback: one bind and one listening line for any number of
// add_listeners calls, a bind that fails and is tried again, the reset handed to the next output
// listener, only the newest output listener answering, the sensor-request callback running the
// output side, and the callback's answers once the adapter or the listeners it observes are gone.

#include "QuorlSupport.h"
#include "SignalSupport.h"

#include "LoopbackSupport.h"
#include "kvovelmora/QuorlAdapter.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kvovelmora {
namespace {

using quorl::test::bytes;
using quorl::test::Client;

// The model is a function-local static, evaluated on the first call and then shared, so a change
// that one test made to this scene would still be there for the tests after it.
const std::shared_ptr<velmora::Core::Object>& armsScene()
{
    static const test::EvaluatedModel model(testing::signalFixtureText(testing::twoArmsFixture),
                                            "Scene");
    return model.root();
}

// The message is written as protobuf text and turned into a frame by the helper. It addresses the
// object with key left, which the tests expect in the two-arms scene.
const std::string leftControl = test::controlFrame(
    "objects { key: 'left' value { values: [1, 0, 0] controlEvents { key: 'hold' value: true } "
    "} }");

// The number of output listeners in a simulation.
std::size_t outputListenersIn(const kvoSDK::Simulation& in)
{
    const auto listeners = in.getEventListeners();
    return static_cast<std::size_t>(
        std::count_if(listeners.begin(), listeners.end(), [](const auto& listener) {
            // The cast gives null for a listener of any other type, so only output listeners
            // count, whatever else is registered with the simulation.
            return dynamic_cast<QuorlOutputListener*>(listener.get()) != nullptr;
        }));
}

// An adapter linked on an endpoint of its own, with a simulation without physics and a stand-in
// for the output-signal listener.
struct AdapterLink {
    // A null argument stands for the fixture's own simulation. A test that wants to link with no
    // simulation at all therefore has to call add_listeners itself.
    void link(kvoSDK::Simulation* to = nullptr)
    {
        adapter->add_listeners(to ? to : simulation.get(), endpoint, armsScene(), inputs, outputs,
                               outputSignals.get(), 0.01, true);
    }

    // The order of these members matters. The endpoint is built from the folder, so the folder
    // must come first, and destruction runs in reverse: the adapter goes before the listener,
    // queues and simulation it was given, and the folder goes last.
    quorl::test::TemporaryFolder folder;
    std::string endpoint = folder.ipcEndpoint("link");
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation(false);
    std::shared_ptr<InputSignalQueue> inputs = InputSignalQueue::create();
    std::shared_ptr<OutputSignalQueue> outputs = OutputSignalQueue::create();
    kvo::ref_ptr<test::CountingListener> outputSignals = new test::CountingListener();
    std::unique_ptr<test::ViewedAdapter> adapter = std::make_unique<test::ViewedAdapter>();
};

// GoogleTest builds a new fixture object for each test, so every test here starts with an unlinked
// adapter and an endpoint in its own folder.
class QuorlAdapterTest : public ::testing::Test, protected AdapterLink {};

TEST_F(QuorlAdapterTest, TwoCallsBindOnceAndShareTheInputListener)
{
    // The capture has to start before the first call, because that call writes the listening line
    // counted at the end.
    velmora::log::LogCapture capture(spdlog::level::info);
    link();
    const auto first = adapter->made;
    const auto otherInputs = InputSignalQueue::create();
    kvoSDK::SimulationRef other = new kvoSDK::Simulation(false);
    // The second call differs from the first in simulation, address, input queue, step and
    // autostepping. The address could not be bound, so a call that returns normally shows it is
    // not used once the server is bound. The new queue joins the existing input listener,
    // autostepping stays as the first call set it, and the other simulation gets an output
    // listener of its own.
    adapter->add_listeners(other.get(), "not even an address", armsScene(), otherInputs, outputs,
                           outputSignals.get(), 0.5, false);
    EXPECT_EQ(adapter->made, first);
    EXPECT_TRUE(first->hasQueue(otherInputs));
    EXPECT_TRUE(first->is_autostepping_enabled());
    EXPECT_EQ(outputListenersIn(*simulation), 1u);
    EXPECT_EQ(outputListenersIn(*other), 1u);
    const auto texts = capture.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Quorl is listening on " + endpoint), 1);
}

TEST_F(QuorlAdapterTest, AListenerMadeBeforeTheFirstCallHasNoServerAndSaysSo)
{
    const auto early = adapter->createQuorlInputListener(armsScene(), inputs, 0.01, true);
    velmora::log::LogCapture capture(spdlog::level::warn);
    // Both calls return false, yet the log holds a single line: the missing server is reported the
    // first time and not on every frame.
    EXPECT_FALSE(early->preFrame(0.0));
    EXPECT_FALSE(early->preFrame(0.1));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"Remote-control input listener without a server - receiving "
                                       "nothing"});
}

TEST_F(QuorlAdapterTest, AFailedBindLeavesNoServerAndTheNextCallBindsAgain)
{
    const std::string taken = "tcp://127.0.0.1:" + std::to_string(quorl::test::freePort());
    // This server keeps the port occupied until the end of the test, so the adapter's bind to the
    // same address must fail.
    quorl::Server holder;
    holder.bind(taken);
    EXPECT_THROW(adapter->add_listeners(simulation.get(), taken, armsScene(), inputs, outputs,
                                        outputSignals.get(), 0.01, true),
                 zmq::error_t);
    // The exception must leave nothing half made: no input listener is kept, and the simulation
    // has gained no output listener.
    EXPECT_EQ(adapter->made, nullptr);
    EXPECT_EQ(outputListenersIn(*simulation), 0u);

    const std::string fresh = folder.ipcEndpoint("fresh");
    adapter->add_listeners(simulation.get(), fresh, armsScene(), inputs, outputs,
                           outputSignals.get(), 0.01, true);
    // A log line alone would not prove the second bind. A client that gets its request answered
    // through the new address does.
    Client client(fresh);
    client.send(bytes("08 04"));
    ASSERT_TRUE(test::handled(*adapter->made, 0.0));
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), quorl::protobuf::ResetMessageType);
}

TEST_F(QuorlAdapterTest, APortThatIsNoNumberFromOneTo65535IsRefusedAndThePortTakenLogged)
{
    const auto linkTo = [&](const std::string& address) {
        adapter->add_listeners(simulation.get(), address, armsScene(), inputs, outputs,
                               outputSignals.get(), 0.01, true);
    };
    // Both numbers would pass if they were narrowed before the range check: 99999 cut to 16 bits
    // is 34463, and 4294967297, which is 2^32 + 1, cut to 32 bits is 1.
    for (const std::string address : {"tcp://127.0.0.1:99999", "tcp://127.0.0.1:4294967297"}) {
        EXPECT_THROW(linkTo(address), std::invalid_argument) << address;
        EXPECT_EQ(adapter->made, nullptr);
    }
    velmora::log::LogCapture capture(spdlog::level::info);
    // With * as the port, ZeroMQ picks a free one, so the real address is known only after the
    // bind and the test has to read it from the log.
    linkTo("tcp://127.0.0.1:*");
    const std::string listening = "Quorl is listening on ";
    ASSERT_EQ(capture.texts().size(), 1u);
    const std::string line = capture.texts()[0];
    // Searching backwards from position 0 can match only at the start, so this checks the line's
    // prefix. What follows the prefix is the bound address.
    ASSERT_EQ(line.rfind(listening + "tcp://127.0.0.1:", 0), 0u) << line;
    const std::string bound = line.substr(listening.size());
    EXPECT_NE(bound, "tcp://127.0.0.1:*");
    Client client(bound);
    client.send(bytes("08 04"));
    ASSERT_TRUE(test::handled(*adapter->made, 0.0));
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), quorl::protobuf::ResetMessageType);
}

TEST_F(QuorlAdapterTest, OnlyAddressesOfOtherHostsAreWarnedOf)
{
    // The flag is true for an address that only this machine can reach. The near misses matter:
    // all of 127.x.x.x counts as loopback, but a host name that merely begins with localhost does
    // not, nor do wildcards, interface names or a udp address, even on 127.0.0.1.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"ipc:///tmp/link", true},         {"inproc://link", true},
        {"tcp://127.0.0.1:5555", true},    {"tcp://127.1.2.3:5555", true},
        {"tcp://localhost:5555", true},    {"tcp://[::1]:5555", true},
        {"tcp://*:5555", false},           {"tcp://0.0.0.0:5555", false},
        {"tcp://192.168.1.2:5555", false}, {"tcp://localhost.example:5555", false},
        {"tcp://eth0:5555", false},        {"udp://127.0.0.1:5555", false},
    };
    for (const auto& [address, local] : cases) {
        EXPECT_EQ(isLocalEndpoint(address), local) << address;
    }
}

TEST_F(QuorlAdapterTest, AResetRequestWaitsForTheNextCall)
{
    // No output listener exists yet, so the adapter itself holds the request. Linking hands it to
    // the new listener and clears the flag, so that it is not passed on a second time.
    adapter->sendResetMessage();
    EXPECT_TRUE(adapter->willSendResetMessage());
    link();
    EXPECT_FALSE(adapter->willSendResetMessage());

    // The new output listener answers the next request with the reset.
    Client client(endpoint);
    client.send(bytes("08 06"));
    // The request is the one that brings a sensor message in the next test; here the waiting reset
    // takes that message's place. The output-signal listener is still run once, with the time
    // given here.
    ASSERT_TRUE(test::handled(*adapter->made, 0.25));
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), quorl::protobuf::ResetMessageType);
    EXPECT_EQ(outputSignals->times, std::vector<double>{0.25});
}

TEST_F(QuorlAdapterTest, ASensorRequestRunsTheOutputSideWithoutAStep)
{
    link();
    Client client(endpoint);
    client.send(bytes("08 06"));
    ASSERT_TRUE(test::handled(*adapter->made, 0.75));
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    quorl::protobuf::SensorMessage sensors;
    ASSERT_TRUE(sensors.ParseFromString(*reply));
    EXPECT_EQ(sensors.messagetype(), quorl::protobuf::SensorMessageType);
    // The reply carries the time passed to the handler, 0.75, while the simulation's own clock
    // stays at 0: the callback ran the output listeners directly, without stepping.
    EXPECT_EQ(sensors.simvars().simulatedtime(), 0.75);
    EXPECT_EQ(outputSignals->times, std::vector<double>{0.75});
    EXPECT_EQ(simulation->getTimeStamp(), 0.0);
}

TEST_F(QuorlAdapterTest, OnlyTheNewestOutputListenerAnswersAfterAReload)
{
    link();
    // The second call adds another output listener to the same simulation and leaves the first one
    // registered, so both are run on every step.
    link();
    EXPECT_EQ(outputListenersIn(*simulation), 2u);
    Client client(endpoint);
    // A control message is not answered when it is handled. The reply stays due until an output
    // listener sends it during the next step.
    client.send(leftControl);
    ASSERT_TRUE(test::handled(*adapter->made, 0.0));
    velmora::log::LogCapture capture(spdlog::level::warn);
    simulation->stepForward();
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), quorl::protobuf::SensorMessageType);
    // The next step has nothing to answer, and only the newest listener says so.
    simulation->stepForward();
    const auto texts = capture.texts();
    // The capture covers both steps. The older listener stays silent in each, and the newest
    // answers in the first and warns in the second, which gives one line. Were the older one still
    // active, there would be more.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Must recv - skipping signal output"), 1);
}

// One row of the table below: what to remove after linking, then the type of reply, its error text
// (empty for a sensor message) and the warnings expected.
struct GoneCase {
    const char* title;
    // Lets something go that the callback reaches.
    std::function<void(AdapterLink&)> remove;
    quorl::protobuf::MessageType reply;
    std::string error;
    std::vector<std::string> logs;
};

TEST(QuorlAdapterGone, TheSensorRequestIsAnsweredWhateverIsGone)
{
    const std::vector<GoneCase> cases = {
        {"the adapter",
         [](AdapterLink& link) { link.adapter.reset(); },
         quorl::protobuf::ErrorMessageType,
         "Remote-control adapter is gone",
         {}},
        {"the output-signal listener",
         [](AdapterLink& link) { link.outputSignals = nullptr; },
         quorl::protobuf::SensorMessageType,
         "",
         {"Output-signal listener is gone - sending the output queue as it is"}},
        {"the output listener, with the simulation that held it",
         [](AdapterLink& link) { link.simulation = nullptr; },
         quorl::protobuf::ErrorMessageType,
         "Remote-control output listener is gone",
         {}},
    };
    for (const GoneCase& row : cases) {
        SCOPED_TRACE(row.title);
        // Each row needs a link of its own, since the removal destroys part of it.
        AdapterLink link;
        link.link();
        // This shared pointer keeps the input listener alive when the adapter is destroyed, so its
        // callback can still be run.
        const std::shared_ptr<QuorlInputListener> listener = link.adapter->made;
        row.remove(link);
        Client client(link.endpoint);
        client.send(bytes("08 06"));
        velmora::log::LogCapture capture(spdlog::level::warn);
        ASSERT_TRUE(test::handled(*listener, 0.5));
        EXPECT_EQ(capture.texts(), row.logs);
        const auto reply = client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(test::replyType(*reply), row.reply);
        EXPECT_EQ(test::errorText(*reply), row.error);
    }
}

struct ControlRefusedCase {
    const char* title;
    bool linkedToTheSimulation;
    bool adapterGone;
};

// Unlike the sensor request above, a control gets the same error text whether or not the adapter
// still exists. It is refused on arrival because no later step could send its reply.
TEST(QuorlAdapterGone, AControlThatNoOutputListenerWouldAnswerIsRefusedAtOnce)
{
    // The simulation goes in every case, and with it any output listener it held.
    const std::vector<ControlRefusedCase> cases = {
        {"the simulation gone, with its output listener", true, false},
        {"the adapter gone too", true, true},
        {"linked without a simulation", false, false},
    };
    for (const ControlRefusedCase& row : cases) {
        SCOPED_TRACE(row.title);
        AdapterLink link;
        // The call is made directly because link() would replace a null simulation with the
        // fixture's own.
        link.adapter->add_listeners(row.linkedToTheSimulation ? link.simulation.get() : nullptr,
                                    link.endpoint, armsScene(), link.inputs, link.outputs,
                                    link.outputSignals.get(), 0.01, true);
        const std::shared_ptr<QuorlInputListener> listener = link.adapter->made;
        link.simulation = nullptr;
        if (row.adapterGone) {
            link.adapter.reset();
        }
        Client client(link.endpoint);
        client.send(leftControl);
        velmora::log::LogCapture capture(spdlog::level::warn);
        ASSERT_TRUE(test::handled(*listener, 0.5));
        EXPECT_TRUE(capture.contains(
            "Remote-control output listener is gone - the control message is not applied"));
        const auto reply = client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(test::errorText(*reply), "Remote-control output listener is gone");
        // A refused control leaves no trace: nothing is queued for the scene, and no signal is
        // marked as available.
        EXPECT_TRUE(link.inputs->empty());
        EXPECT_FALSE(listener->is_quorl_signal_available());
    }
}

} // namespace
} // namespace kvovelmora
