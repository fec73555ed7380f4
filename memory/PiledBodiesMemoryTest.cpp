// Bodies left at one place overlap in n^2 / 2 pairs, and the solver holds contact algorithms,
// a manifold and rows for each: a step of as many of them as the backend's bound on pairs
// admits holds at most 400 MB of the heap, and one of more is refused before any contact is
// sought, holding little. Bodies apart from each other step whatever their count, their first
// steps (which build the solver's world) within 20 KB a body. Measured by the program's heap, which the solver's memory comes from.

#include "HeapPeak.h"

#include "kvoBullet/BulletBackend.h"
#include "kvoCollide/Box.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // The bound that grows with the bodies' count (and the solver's fixed body).
        const std::size_t bound = std::max(kvoBullet::BulletBackend::defaultMaxOverlappingPairs,
                                           kvoBullet::BulletBackend::pairsPerBody *
                                               static_cast<std::size_t>(c.bodies + 1));
        EXPECT_EQ(refusal,
                  c.refused
                      ? "the step is refused: the bodies' boxes overlap in more than the " +
                            std::to_string(bound) +
                            " pairs it takes (16 for each body, at least the bound of " +
                            std::to_string(kvoBullet::BulletBackend::defaultMaxOverlappingPairs) +
                            "); raise the bound with BulletBackend::setMaxOverlappingPairs, "
                            "Simulation.setMaxOverlappingPairs in Python or velmora "
                            "--max-overlapping-pairs"
                      : "");
    }
}

// A dynamic unit box at `position`.
void addBox(kvoSDK::Assembly& assembly, const kvo::Vec3& position)
{
    kvo::RigidBodyRef body = new kvo::RigidBody("box");
    body->add(new kvoCollide::Geometry(new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5))));
    body->getFrame()->setLocalTranslate(position);
    assembly.add(body.get());
}

TEST(PiledBodiesMemory, BodiesApartStepWithin20KBABody)
{
    struct Case {
        const char* what;
        int bodies;
        bool floor;
        // Where the i-th box stands.
        kvo::Vec3 (*place)(int);
    };
    const Case cases[] = {
        {"a block of 20^3 unit boxes 2 cm apart", 8000, false,
         [](int i) { return kvo::Vec3(i % 20, i / 20 % 20, i / 400) * 1.02; }},
        {"40,000 unit boxes landing on a floor, 1 m apart", 40'000, true,
         [](int i) { return kvo::Vec3(2.0 * (i % 200), 2.0 * (i / 200), 0.501); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("apart");
        for (int i = 0; i < c.bodies; ++i) {
            addBox(*assembly, c.place(i));
        }
        if (c.floor) {
            kvo::RigidBodyRef floor = new kvo::RigidBody("floor");
            floor->setMotionControl(kvo::RigidBody::STATIC);
            floor->add(new kvoCollide::Geometry(new kvoCollide::Box(kvo::Vec3(250, 250, 0.5))));
            floor->getFrame()->setLocalTranslate(kvo::Vec3(200, 200, -0.5));
            assembly->add(floor.get());
        }
        simulation->add(assembly.get());
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        const std::size_t before = velmora::Testing::heapInUse();
        velmora::Testing::resetHeapPeak();
        EXPECT_NO_THROW(simulation->stepForward());
        EXPECT_NO_THROW(simulation->stepForward());
        const std::size_t held = velmora::Testing::heapPeak() - before;
        std::cout << c.what << ": " << held / 1'000'000 << " MB held at most in the first two "
                  << "steps, " << held / static_cast<std::size_t>(c.bodies) << " bytes a body\n";
        EXPECT_LE(held, std::size_t{20'000} * static_cast<std::size_t>(c.bodies));
    }
}

} // namespace
