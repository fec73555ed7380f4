// A step whose bodies overlap in more pairs than the backend's bound is refused with the bound and
// changes nothing; one in which the heap runs out is an error of the step, not a null the solver
// writes through.

#include "Scene.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

// `count` unit boxes, each at `place(i)`.
template <typename Place>
std::vector<kvo::RigidBody*> boxes(Scene& scene, int count, Place place)
{
    std::vector<kvo::RigidBody*> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(scene.body("box", new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5)), place(i)));
    }
    return made;
}

struct State {
    std::vector<kvo::Vec3> positions;
    std::vector<kvo::Vec3> velocities;
    double time = 0.0;
    bool operator==(const State&) const = default;
};

State stateOf(const Scene& scene, const std::vector<kvo::RigidBody*>& bodies)
{
    State state;
    for (const auto* body : bodies) {
        state.positions.push_back(body->getFrame()->getTranslate());
        state.velocities.push_back(body->getVelocity());
    }
    state.time = scene.simulation->getTimeStamp();
    return state;
}

// The refusal of a step that met a bound of `pairs` pairs, the bound set being `least`.
std::string refusal(std::size_t pairs, std::size_t least)
{
    return "the step is refused: the bodies' boxes overlap in more than the " +
           std::to_string(pairs) + " pairs it takes (16 for each body, at least the bound of " +
           std::to_string(least) +
           "); raise the bound with BulletBackend::setMaxOverlappingPairs, "
           "Simulation.setMaxOverlappingPairs in Python or velmora --max-overlapping-pairs";
}

TEST(StepBound, PiledBodiesBeyondTheBoundAreRefusedAndChangeNothing)
{
    struct Case {
        const char* what;
        int bodies;
        std::size_t bound;
        bool refused;
    };
    const Case cases[] = {
        {"a thousand boxes in one place", 1000, BulletBackend::defaultMaxOverlappingPairs, true},
        {"fifty boxes in one place, a bound of a thousand pairs", 50, 1000, true},
        {"fifty boxes in one place, a bound of their 1225 pairs", 50, 1225, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto backend = std::make_shared<BulletBackend>();
        backend->setMaxOverlappingPairs(c.bound);
        scene.simulation->setPhysicsBackend(backend);
        const auto piled = boxes(scene, c.bodies, [](int) { return kvo::Vec3(); });
        const State before = stateOf(scene, piled);
        if (!c.refused) {
            EXPECT_NO_THROW(scene.simulation->stepForward());
            continue;
        }
        try {
            scene.simulation->stepForward();
            ADD_FAILURE() << "the step ran";
        } catch (const kvoSDK::StepError& error) {
            EXPECT_EQ(std::string(error.what()), refusal(c.bound, c.bound));
        }
        EXPECT_EQ(stateOf(scene, piled), before);
        // Spread apart, the same bodies step on.
        for (std::size_t i = 0; i < piled.size(); ++i) {
            piled[i]->getFrame()->setLocalTranslate(kvo::Vec3(2.0 * static_cast<double>(i), 0, 0));
        }
        EXPECT_NO_THROW(scene.simulation->stepForward());
        EXPECT_GT(scene.simulation->getTimeStamp(), 0.0);
    }
}

// Bodies a little apart make about 13 pairs each, which the bound takes for each body however
// many they are; a bound set lower than that does not refuse them, and piled at one place
// amid them, as many bodies are refused by the bound that grows with their count.
TEST(StepBound, BodiesApartStepWhateverTheirCount)
{
    struct Case {
        const char* what;
        int side;
        double gap;
        std::size_t bound;
        bool refused;
    };
    const Case cases[] = {
        {"a block of 14^3 unit boxes 2 cm apart", 14, 0.02,
         BulletBackend::defaultMaxOverlappingPairs, false},
        {"a block of 8^3, a bound of a hundred pairs", 8, 0.02, 100, false},
        {"a block of 8^3 at one place, a bound of a hundred pairs", 8, -1.0, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.simulation->setUniformGravity(kvo::Vec3());
        auto backend = std::make_shared<BulletBackend>();
        backend->setMaxOverlappingPairs(c.bound);
        scene.simulation->setPhysicsBackend(backend);
        const int side = c.side;
        const double spacing = 1.0 + c.gap;
        const auto block = boxes(scene, side * side * side, [&](int i) {
            return kvo::Vec3(i % side, i / side % side, i / (side * side)) * spacing;
        });
        if (!c.refused) {
            EXPECT_NO_THROW(scene.simulation->stepForward());
            EXPECT_GT(scene.simulation->getTimeStamp(), 0.0);
            continue;
        }
        const State before = stateOf(scene, block);
        // The bodies and the solver's fixed body.
        const std::size_t bodies = side * side * side + 1;
        try {
            scene.simulation->stepForward();
            ADD_FAILURE() << "the step ran";
        } catch (const kvoSDK::StepError& error) {
            EXPECT_EQ(std::string(error.what()), refusal(16 * bodies, c.bound));
        }
        EXPECT_EQ(stateOf(scene, block), before);
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define KVO_BULLET_ADDRESS_SPACE_LIMITS 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define KVO_BULLET_ADDRESS_SPACE_LIMITS 1
#endif
#endif

// With the heap spent inside a step (the address space of a child process limited, no bound on
// the pairs), the step raises StepError and the bodies stay where they were. The sanitizers
// reserve address space of their own: there the child cannot be limited.
TEST(StepBound, AHeapSpentInsideAStepIsAnErrorOfTheStep)
{
#ifndef KVO_BULLET_ADDRESS_SPACE_LIMITS
    GTEST_SKIP() << "the address space cannot be limited under the sanitizers";
#else
    const pid_t child = ::fork();
    if (child == 0) {
        Scene scene;
        auto backend = std::make_shared<BulletBackend>();
        backend->setMaxOverlappingPairs(std::size_t{1} << 40);
        scene.simulation->setPhysicsBackend(backend);
        const auto piled = boxes(scene, 1000, [](int) { return kvo::Vec3(); });
        const State before = stateOf(scene, piled);
        const rlimit limit{std::size_t{384} << 20, std::size_t{384} << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            scene.simulation->stepForward();
            ::_exit(2);
        } catch (const kvoSDK::StepError& error) {
            ::_exit(std::string(error.what()) == "the step is refused: the heap is spent" &&
                            stateOf(scene, piled) == before
                        ? 0
                        : 3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
} // namespace kvoBullet::test
