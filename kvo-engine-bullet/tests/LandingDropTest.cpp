// Hexagonal prisms and boxes dropped at random onto every kind of floor land without being flung:
// no body goes faster than its fall and start can make it (LandingDrops.h), by the solve alone,
// the step's guard off. The landing sweep benchmark runs a thousand drops for every floor at
// every step; this test a thousand for every floor spread over the steps, and the drops the sweep
// found flung before the contact blocks stopped their impulses where the first row reaches its
// bound, with the guard off and on (where the scene fails the test should it act).

#include "LandingDrops.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvoBullet::drops {
namespace {

void expectLanded(const Drop& drop, Floor floor, double step, bool guard)
{
    const Landing landing = land(drop, floor, step, guard);
    EXPECT_LE(landing.fastest, landing.bound)
        << "seed " << drop.seed << ", " << (drop.prism ? "a prism" : "a box") << " onto "
        << floorName(floor) << " at a step of 1/" << 1.0 / step << " s, at " << landing.when
        << " s";
}

TEST(LandingDropTest, RandomDropsOntoEveryFloorAreNeverFlung)
{
    constexpr std::uint64_t dropsPerFloor = 1000;
    for (const Floor floor : floors) {
        for (std::uint64_t seed = 1; seed <= dropsPerFloor; ++seed) {
            expectLanded(drawDrop(seed), floor, dropSteps[seed % 3], false);
        }
    }
}

TEST(LandingDropTest, DropsOnceFlungLand)
{
    // The fastest the sweep found for each floor and step, from 4.7e7 to 3.4e8 m/s.
    struct Case {
        std::uint64_t seed;
        Floor floor;
        double step;
    };
    const Case cases[] = {
        {950, Floor::box, 1.0 / 60.0},     {133, Floor::box, 1.0 / 240.0},
        {426, Floor::box, 1e-3},           {310, Floor::hull, 1.0 / 60.0},
        {453, Floor::hull, 1.0 / 240.0},   {950, Floor::mesh, 1.0 / 60.0},
        {690, Floor::mesh, 1.0 / 240.0},   {994, Floor::terrain, 1.0 / 60.0},
        {58, Floor::terrain, 1.0 / 240.0},
    };
    for (const Case& c : cases) {
        for (const bool guard : {false, true}) {
            expectLanded(drawDrop(c.seed), c.floor, c.step, guard);
        }
    }
}

} // namespace
} // namespace kvoBullet::drops
