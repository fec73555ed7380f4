// Keyboard dispatch to the GUI listeners of a simulation: priority order, the first that handles
// the key ends it, masks, and the step listeners that share mask 8 with the keyboard.

#include "kvoSDK/GuiEventListener.h"
#include "kvoSDK/Simulation.h"
#include "kvoSDK/StepEventListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvoSDK {
namespace {

using KeyLog = std::vector<std::string>;

// Notes "<name>:<key><d|u>" for each key it gets; handles the keys it is given.
class KeyRecorder : public GuiEventListener {
public:
    KeyRecorder(KeyLog* log, std::string name, std::string handles, int mask = KEYBOARD)
        : GuiEventListener(mask)
        , m_log(log)
        , m_name(std::move(name))
        , m_handles(std::move(handles))
    {}

    bool keyboard(int key, unsigned int, float, float, bool keyDown) override
    {
        m_log->push_back(m_name + ":" + static_cast<char>(key) + (keyDown ? "d" : "u"));
        return m_handles.find(static_cast<char>(key)) != std::string::npos;
    }

private:
    KeyLog* m_log;
    std::string m_name;
    std::string m_handles;
};

// A step listener at the last-step point, whose mask is the keyboard's bit.
class LastStepCounter : public StepEventListener {
public:
    LastStepCounter()
        : StepEventListener(LAST_STEP)
    {}
    void last(const kvo::TimeStamp&) override { ++calls; }
    int calls = 0;
};

struct KeyCase {
    const char* title;
    int key;
    bool keyDown;
    bool handled;
    KeyLog reached;
};

TEST(GuiEventListenerTest, KeysGoByPriorityUntilOneHandlesThem)
{
    KeyLog log;
    SimulationRef simulation(new Simulation());
    // Added in this order; "low" and "tie" share a priority, so "low" comes first.
    const GuiEventListenerRef low(new KeyRecorder(&log, "low", "ab"));
    const GuiEventListenerRef high(new KeyRecorder(&log, "high", "a"));
    const GuiEventListenerRef tie(new KeyRecorder(&log, "tie", "bc"));
    const GuiEventListenerRef mouseOnly(new KeyRecorder(&log, "mouse", "abcd", 1 | 2 | 4));
    const kvo::ref_ptr<LastStepCounter> stepper(new LastStepCounter());
    ASSERT_TRUE(simulation->add(low.get(), 10));
    ASSERT_TRUE(simulation->add(high.get(), 99));
    ASSERT_TRUE(simulation->add(tie.get(), 10));
    ASSERT_TRUE(simulation->add(mouseOnly.get(), 200));
    ASSERT_TRUE(simulation->add(stepper.get(), 300));

    const std::vector<KeyCase> cases = {
        {"the first by priority handles it", 'a', true, true, {"high:ad"}},
        {"ties in add order", 'b', true, true, {"high:bd", "low:bd"}},
        {"the last one handles it", 'c', true, true, {"high:cd", "low:cd", "tie:cd"}},
        {"nobody handles it", 'd', true, false, {"high:dd", "low:dd", "tie:dd"}},
        {"a release is dispatched too", 'c', false, true, {"high:cu", "low:cu", "tie:cu"}},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.title);
        log.clear();
        EXPECT_EQ(simulation->keyboard(row.key, 0, 1.0f, 2.0f, row.keyDown), row.handled);
        EXPECT_EQ(log, row.reached);
    }

    // The GUI listeners are no step listeners, and the step listener gets no keys.
    simulation->stepForward();
    EXPECT_EQ(stepper->calls, 1);
    EXPECT_EQ(log, cases.back().reached);

    // A listener removed, or masked off, gets nothing more.
    log.clear();
    ASSERT_TRUE(simulation->remove(high.get()));
    low->setMask(0);
    EXPECT_TRUE(simulation->keyboard('b', 0, 0.0f, 0.0f, true));
    EXPECT_EQ(log, (KeyLog{"tie:bd"}));
}

TEST(GuiEventListenerTest, AListenerAddedOrRemovedDuringADispatchCountsFromTheNext)
{
    KeyLog log;
    SimulationRef simulation(new Simulation());
    const GuiEventListenerRef late(new KeyRecorder(&log, "late", ""));
    const GuiEventListenerRef second(new KeyRecorder(&log, "second", ""));

    // Adds "late" and removes "second" at its first key.
    class Changer : public GuiEventListener {
    public:
        Changer(KeyLog* log, GuiEventListener* late, GuiEventListener* second)
            : m_log(log)
            , m_late(late)
            , m_second(second)
        {}
        bool keyboard(int, unsigned int, float, float, bool) override
        {
            m_log->push_back("changer");
            if (m_late->getSimulation() == nullptr) {
                getSimulation()->add(m_late, 1);
                getSimulation()->remove(m_second);
            }
            return false;
        }

    private:
        KeyLog* m_log;
        GuiEventListener* m_late;
        GuiEventListener* m_second;
    };
    const GuiEventListenerRef changer(new Changer(&log, late.get(), second.get()));
    ASSERT_TRUE(simulation->add(changer.get(), 50));
    ASSERT_TRUE(simulation->add(second.get(), 40));

    EXPECT_FALSE(simulation->keyboard('x', 0, 0.0f, 0.0f, true));
    EXPECT_EQ(log, (KeyLog{"changer"}));
    log.clear();
    EXPECT_FALSE(simulation->keyboard('x', 0, 0.0f, 0.0f, true));
    EXPECT_EQ(log, (KeyLog{"changer", "late:xd"}));
}

} // namespace
} // namespace kvoSDK
