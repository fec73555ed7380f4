// Bodies left at one place overlap in n^2 / 2 pairs, and the solver holds contact algorithms,
// a manifold and rows for each: a step of as many of them as the backend's bound on pairs
// admits holds at most 400 MB of the heap, and one of more is refused before any contact is
// sought, holding little. Measured by the program's heap, which the solver's memory comes from.

#include "HeapPeak.h"

#include "kvoBullet/BulletBackend.h"
#include "kvoCollide/Box.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The most bodies at one place whose pairs the default bound admits.
int admittedAtOnePlace()
{
    std::size_t bodies = 1;
    while (bodies * (bodies + 1) / 2 <= kvoBullet::BulletBackend::defaultMaxOverlappingPairs) {
        ++bodies;
    }
    return static_cast<int>(bodies);
}

TEST(PiledBodiesMemory, AStepOfBodiesAtOnePlaceHoldsAtMost400MB)
{
    struct Case {
        const char* what;
        int bodies;
        bool refused;
    };
    const Case cases[] = {
        {"as many as the bound admits", admittedAtOnePlace(), false},
        {"707", 707, true},
        {"20,000", 20'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("piled");
        for (int i = 0; i < c.bodies; ++i) {
            kvo::RigidBodyRef body = new kvo::RigidBody("box");
            body->add(new kvoCollide::Geometry(new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5))));
            assembly->add(body.get());
        }
        simulation->add(assembly.get());
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        const std::size_t before = velmora::Testing::heapInUse();
        velmora::Testing::resetHeapPeak();
        std::string refusal;
        try {
            simulation->stepForward();
        } catch (const kvoSDK::StepError& error) {
            refusal = error.what();
        }
        const std::size_t held = velmora::Testing::heapPeak() - before;
        std::cout << c.bodies << " bodies at one place: " << held / 1'000'000
                  << " MB held at most in the step\n";
        EXPECT_LE(held, std::size_t{400} << 20);
        EXPECT_EQ(refusal,
                  c.refused
                      ? "the step is refused: the bodies' boxes overlap in more than the " +
                            std::to_string(kvoBullet::BulletBackend::defaultMaxOverlappingPairs) +
                            " pairs a step takes"
                      : "");
    }
}

} // namespace
