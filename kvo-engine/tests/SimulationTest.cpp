// Stepping: listener order by mask and priority, changes during a step, the backend seam and
// the time.

#include "kvoSDK/Simulation.h"
#include "kvoSDK/PhysicsBackend.h"
#include "kvoSDK/StepEventListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kvoSDK {
namespace {

using Log = std::vector<std::string>;

// Writes "<name><mask>" for each call; an optional action runs at its first call of a mask.
class Recorder : public StepEventListener {
public:
    // The default mask 15 is 1 + 2 + 4 + 8, so all four calls are asked for. The mask is only
    // passed to the base; the methods log whatever call reaches them.
    Recorder(Log* log, std::string name, int mask = 15)
        : StepEventListener(mask)
        , m_log(log)
        , m_name(std::move(name))
    {}
    std::function<void()> onPre;

    void preCollide(const kvo::TimeStamp&) override { record(1); }
    void pre(const kvo::TimeStamp&) override
    {
        record(2);
        // Calling an empty std::function throws, so recorders without an action must skip this.
        if (onPre) {
            // The member is emptied before the action runs, so the action runs once even though
            // pre() is called again in later steps.
            std::exchange(onPre, nullptr)();
        }
    }
    void post(const kvo::TimeStamp&) override { record(4); }
    void last(const kvo::TimeStamp&) override { record(8); }

private:
    void record(int mask) { m_log->push_back(m_name + std::to_string(mask)); }

    // Not owned. The tests declare the log before the simulation, so it is destroyed after the
    // listeners that write to it.
    Log* m_log;
    std::string m_name;
};

class Backend : public PhysicsBackend {
public:
    explicit Backend(Log* log)
        : m_log(log)
    {}
    void step(Simulation& simulation, double timeStep) override
    {
        // Logs the time as the backend sees it, which is still the time before the step.
        // std::to_string() writes six decimals, hence 0.000000 and 0.500000 in the expected log.
        m_log->push_back("backend@" + std::to_string(simulation.getTimeStamp()) + "+" +
                         std::to_string(timeStep));
    }

private:
    Log* m_log;
};

TEST(SimulationTest, MasksRunInOrderWithTheBackendBetweenPreAndPost)
{
    Log log;
    SimulationRef simulation(new Simulation());
    simulation->setPhysicsBackend(std::make_shared<Backend>(&log));
    ASSERT_TRUE(simulation->setTimeStep(0.5));
    // The adds are not in priority order, so the expected log proves sorting: the higher number
    // runs first, and the two at 50 run in the order they were added.
    simulation->add(new Recorder(&log, "low"), 10);
    simulation->add(new Recorder(&log, "tie1"), 50);
    simulation->add(new Recorder(&log, "high"), 90);
    simulation->add(new Recorder(&log, "tie2"), 50);
    // Has the highest priority but asks for one call only, so it leads the calls after the backend
    // and is missing from the rest.
    simulation->add(new Recorder(&log, "post-only", EventListener::POST_STEP), 100);
    simulation->stepForward();
    const Log expected = {
        "high1",      "tie11", "tie21",
        "low1",       "high2", "tie12",
        "tie22",      "low2",  "backend@0.000000+0.500000",
        "post-only4", "high4", "tie14",
        "tie24",      "low4",  "high8",
        "tie18",      "tie28", "low8",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(simulation->getTimeStamp(), 0.5);
}

// Moves every body of the top assemblies by its velocity, as a physics backend writes back.
class DriftBackend : public PhysicsBackend {
public:
    void step(Simulation& simulation, double timeStep) override
    {
        // Only bodies held directly by the top assemblies are moved; those in nested assemblies
        // are not visited.
        for (const auto& assembly : simulation.getAssemblies()) {
            for (const auto& body : assembly->getRigidBodies()) {
                auto* frame = body->getFrame();
                frame->setLocalTranslate(frame->getLocalTranslate() +
                                         body->getVelocity() * timeStep);
            }
        }
    }
};

// Records the x position of a body after each step.
class PositionProbe : public StepEventListener {
public:
    PositionProbe(kvo::RigidBody* body, std::vector<double>* positions)
        : StepEventListener(POST_STEP)
        , m_body(body)
        , m_positions(positions)
    {}
    void post(const kvo::TimeStamp&) override
    {
        // Reads the place in the world, which is why the positions start at the assembly's 10
        // although the body's own offset is 0.
        m_positions->push_back(m_body->getFrame()->getTranslate().x);
    }

private:
    kvo::RigidBody* m_body;
    std::vector<double>* m_positions;
};

TEST(SimulationTest, BackendWritesBackBeforeThePostStepListenersRead)
{
    SimulationRef simulation(new Simulation());
    simulation->setTimeStep(0.5);
    AssemblyRef assembly(new Assembly());
    assembly->getFrame()->setLocalTranslate({10, 0, 0});
    kvo::RigidBodyRef body(new kvo::RigidBody());
    body->setVelocity({2, 0, 0});
    assembly->add(body.get());
    simulation->add(assembly.get());
    std::vector<double> positions;
    simulation->add(new PositionProbe(body.get(), &positions), 50);
    // Without a backend the step still runs its listeners, but nothing moves the body, so the
    // first position is 10.
    simulation->stepForward();
    simulation->setPhysicsBackend(std::make_shared<DriftBackend>());
    simulation->stepForward();
    simulation->stepForward();
    // Each step with the backend adds 2 * 0.5 = 1. If the listeners ran before the backend wrote
    // back, the list would be 10, 10, 11.
    EXPECT_EQ(positions, (std::vector<double>{10, 11, 12}));
}

TEST(SimulationTest, ChangesDuringAStepTakeEffectSafely)
{
    Log log;
    SimulationRef simulation(new Simulation());
    StepEventListenerRef victim(new Recorder(&log, "victim"));
    StepEventListenerRef late(new Recorder(&log, "late"));
    kvo::ref_ptr<Recorder> actor(new Recorder(&log, "actor"));
    // Runs inside the step, in the actor's first pre(), while the simulation is still going
    // through its listeners. The victim comes after the actor at that point and the new listener
    // would come before it.
    actor->onPre = [&] {
        simulation->remove(victim.get());
        simulation->add(late.get(), 100);
    };
    simulation->add(actor.get(), 60);
    simulation->add(victim.get(), 50);
    simulation->stepForward();
    // The victim was already called before the collisions, but its removal counts at once and it
    // gets no pre() call. The added listener waits for the next step, even for the calls after the
    // step that were still to come.
    EXPECT_EQ(log, (Log{"actor1", "victim1", "actor2", "actor4", "actor8"}));
    log.clear();
    simulation->stepForward();
    EXPECT_EQ(log,
              (Log{"late1", "actor1", "late2", "actor2", "late4", "actor4", "late8", "actor8"}));
}

TEST(SimulationTest, ListenerRegistrationRefusesNullAndRepeats)
{
    Log log;
    SimulationRef simulation(new Simulation());
    SimulationRef other(new Simulation());
    StepEventListenerRef listener(new Recorder(&log, "x"));
    // The cast picks the overload, as a bare null would fit both a listener and an assembly.
    EXPECT_FALSE(simulation->add(static_cast<EventListener*>(nullptr), 1));
    EXPECT_TRUE(simulation->add(listener.get(), 1));
    EXPECT_EQ(listener->getSimulation(), simulation.get());
    // Another priority does not make it a new listener, so it cannot be used to change the order.
    EXPECT_FALSE(simulation->add(listener.get(), 99));
    // A listener belongs to one simulation at a time and must be removed from the first before the
    // second takes it.
    EXPECT_FALSE(other->add(listener.get(), 1));
    EXPECT_EQ(simulation->getEventListeners().size(), 1u);
    EXPECT_TRUE(simulation->remove(listener.get()));
    EXPECT_FALSE(simulation->remove(listener.get()));
    EXPECT_FALSE(simulation->remove(static_cast<EventListener*>(nullptr)));
    EXPECT_EQ(listener->getSimulation(), nullptr);
    EXPECT_TRUE(other->add(listener.get(), 1));
    // Destroying the simulation clears the listener's link to it, so a listener that outlives it
    // does not keep a dangling pointer.
    other = nullptr;
    EXPECT_EQ(listener->getSimulation(), nullptr);
}

// Counts the notifications of adds and removes that took effect, and whether the simulation was
// already set when they ran.
class Notified : public StepEventListener {
public:
    explicit Notified(Log* log)
        : m_log(log)
    {}
    ~Notified() override { m_log->push_back("destroyed"); }
    void addNotification() override
    {
        m_log->push_back(getSimulation() ? "added" : "added without simulation");
    }
    // The link to the simulation is already cleared when this runs, so code here cannot reach the
    // simulation through getSimulation().
    void removeNotification() override
    {
        m_log->push_back(getSimulation() ? "removed with simulation" : "removed");
    }

private:
    Log* m_log;
};

TEST(SimulationTest, NotificationsRunOncePerAddOrRemoveThatTakesEffect)
{
    Log log;
    SimulationRef simulation(new Simulation());
    SimulationRef other(new Simulation());
    // A plain pointer on purpose of the test: the simulation's reference is the only one, so
    // remove() destroys the listener and the pointer may not be used after it.
    auto* listener = new Notified(&log);
    listener->setName("InputSignalListener");
    EXPECT_TRUE(simulation->add(listener, 99));
    EXPECT_FALSE(simulation->add(listener, 1));
    EXPECT_FALSE(other->add(listener, 1));
    EXPECT_EQ(simulation->getEventListeners().front()->getName().str(), "InputSignalListener");
    // The simulation holds the only reference: the listener lives through its notification.
    EXPECT_TRUE(simulation->remove(listener));
    // One entry for each change that took effect: the two refused adds in between notified nobody.
    EXPECT_EQ(log, (Log{"added", "removed", "destroyed"}));
}

TEST(SimulationTest, TimeAdvancesByTheStepAndBadStepsAreRefused)
{
    SimulationRef simulation(new Simulation());
    EXPECT_EQ(simulation->getTimeStep(), 1.0 / 60.0);
    // Zero, negative, NaN and infinite steps are all refused, and the check after the loop shows
    // that the old step stays in force.
    for (double bad : {0.0, -0.1, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(simulation->setTimeStep(bad));
    }
    EXPECT_EQ(simulation->getTimeStep(), 1.0 / 60.0);
    EXPECT_TRUE(simulation->setTimeStep(0.25));
    for (int i = 0; i < 4; ++i) {
        simulation->stepForward();
    }
    // A step of 0.25 is exact in binary, so four of them make exactly 1.0 and the comparison needs
    // no tolerance.
    EXPECT_EQ(simulation->getTimeStamp(), 1.0);
    EXPECT_TRUE(simulation->hasDynamicsSystem());
    EXPECT_FALSE(SimulationRef(new Simulation(false))->hasDynamicsSystem());
}

// The time is the step count times the step since the step last changed, not a sum of steps
// (180 sums of 1/60 give 2.9999999999999942).
TEST(SimulationTest, TimeIsTheStepCountTimesTheStep)
{
    SimulationRef simulation(new Simulation());
    for (int i = 0; i < 180; ++i) {
        simulation->stepForward();
    }
    EXPECT_EQ(simulation->getTimeStamp(), 180 * (1.0 / 60.0));
    // The product rounds to exactly 3.0, which a running sum would miss.
    EXPECT_EQ(simulation->getTimeStamp(), 3.0);
    ASSERT_TRUE(simulation->setTimeStep(0.1));
    for (int i = 0; i < 70; ++i) {
        simulation->stepForward();
    }
    // Changing the step keeps the 3.0 reached so far as the new start and counts again from zero.
    // The expected value is worked out the same way, so the two agree to the last bit.
    EXPECT_EQ(simulation->getTimeStamp(), 3.0 + 70 * 0.1);
}

TEST(SimulationTest, GravityDefaultsToStandardGravityAndRefusesNonFiniteVectors)
{
    SimulationRef simulation(new Simulation());
    EXPECT_EQ(simulation->getUniformGravity(), kvo::Vec3(0.0, 0.0, -9.80665));
    // One bad component is enough to refuse the vector, and the good components are not taken over
    // either.
    for (const kvo::Vec3& bad :
         {kvo::Vec3(std::nan(""), 0.0, 0.0), kvo::Vec3(0.0, HUGE_VAL, 0.0)}) {
        EXPECT_FALSE(simulation->setUniformGravity(bad));
    }
    EXPECT_EQ(simulation->getUniformGravity(), kvo::Vec3(0.0, 0.0, -9.80665));
    EXPECT_TRUE(simulation->setUniformGravity(kvo::Vec3(1.0, 2.0, 3.0)));
    EXPECT_EQ(simulation->getUniformGravity(), kvo::Vec3(1.0, 2.0, 3.0));
}

TEST(SimulationTest, AssembliesAreAddedOnce)
{
    SimulationRef simulation(new Simulation());
    AssemblyRef a(new Assembly("a"));
    EXPECT_TRUE(simulation->add(a.get()));
    // A second add of the same assembly is refused, so it appears once in the list and one
    // remove() is enough to empty it.
    EXPECT_FALSE(simulation->add(a.get()));
    EXPECT_FALSE(simulation->add(static_cast<Assembly*>(nullptr)));
    EXPECT_EQ(simulation->getAssemblies(), std::vector<AssemblyRef>{a});
    EXPECT_TRUE(simulation->remove(a.get()));
    EXPECT_TRUE(simulation->getAssemblies().empty());
}

} // namespace
} // namespace kvoSDK
