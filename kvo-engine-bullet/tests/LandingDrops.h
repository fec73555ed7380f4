#pragma once

// Random drops of hexagonal prisms and boxes onto a floor: each drawn from a seed (size, density,
// turn, spin, height), dropped onto a box, a hull, a triangle mesh or a terrain and stepped until
// it has long landed, its speed checked against what its fall and start can give it. The landing
// test runs a sample; the landing sweep benchmark runs them by the thousand.

#include "Floors.h"
#include "kvo/Vec3.h"

#include <cstdint>

namespace kvoBullet::drops {

using test::Floor;
using test::floorName;
using test::floors;

// The time steps the drops run at (s).
inline constexpr double dropSteps[] = {1.0 / 60.0, 1.0 / 240.0, 1e-3};

struct Drop {
    std::uint64_t seed;
    // A hexagonal prism (`size`: across its corners, its height, unused) or a box (its sides).
    bool prism;
    kvo::Vec3 size;
    double density;
    // Its turn as a unit quaternion (x, y, z, w), its spin (rad/s) and the height of its lowest
    // point above the floor (m).
    double turn[4];
    kvo::Vec3 spin;
    double height;
};

// The drop of a seed: sides of 0.1 to 1 m, 300 to 8000 kg/m³, any turn, a spin of up to 5 rad/s
// about any axis, 0 to 1 m above the floor.
Drop drawDrop(std::uint64_t seed);

struct Landing {
    // The fastest the body's centre of mass went (m/s; infinite for a value that is not finite)
    // and when (s), and the most it may: twice the speed of its centre's fall to the lowest it
    // can rest at, plus its spin times its half diagonal.
    double fastest = 0.0;
    double when = 0.0;
    double bound = 0.0;
    // The solves the step's guard caught.
    std::uint64_t guarded = 0;
};

// Drops the body onto the floor at the time step and runs it until 0.6 s after it would have
// landed, with the step's guard on or off (the solve alone).
Landing land(const Drop& drop, Floor floor, double step, bool guard);

} // namespace kvoBullet::drops
