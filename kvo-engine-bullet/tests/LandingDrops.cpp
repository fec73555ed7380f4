/*
 * Turns a seed into a random drop and plays that drop out in a simulation of its own, measuring
 * how fast the body's centre moves. The draws share one generator state, so each value depends on
 * how many were drawn before it. The shape's corners serve three ends: they build the prism's
 * hull, set the starting height, and give the half diagonal used in the speed bound. The result
 * carries both the fastest speed and the bound, and leaves comparing them to the caller.
 */
#include "LandingDrops.h"

#include "Scene.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Convex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kvoBullet::drops {
namespace {

// A number in [0, 1) drawn from the state (splitmix64): the same on every platform.
double uniform(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and 1 is never
    // reached.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double between(std::uint64_t& state, double low, double high)
{
    return low + (high - low) * uniform(state);
}

// The corners of the drop's shape in its frame.
std::vector<kvo::Vec3> cornersOf(const Drop& drop)
{
    std::vector<kvo::Vec3> corners;
    if (drop.prism) {
        const double radius = drop.size.x / 2.0;
        for (int i = 0; i < 6; ++i) {
            const double angle = i * std::numbers::pi / 3.0;
            for (const double z : {-drop.size.y / 2.0, drop.size.y / 2.0}) {
                corners.emplace_back(radius * std::cos(angle), radius * std::sin(angle), z);
            }
        }
        return corners;
    }
    for (const double x : {-0.5, 0.5}) {
        for (const double y : {-0.5, 0.5}) {
            for (const double z : {-0.5, 0.5}) {
                corners.emplace_back(x * drop.size.x, y * drop.size.y, z * drop.size.z);
            }
        }
    }
    return corners;
}

// The lowest its centre can rest above the floor: on its smallest half size across.
double lowestRest(const Drop& drop)
{
    if (drop.prism) {
        // Across its flats a hexagon measures cos(30°) of its width across corners: a prism 1 m
        // across and 0.9 m high rests lowest on a side, at 0.433 m.
        return std::min(drop.size.y, drop.size.x * std::cos(std::numbers::pi / 6.0)) / 2.0;
    }
    return std::min({drop.size.x, drop.size.y, drop.size.z}) / 2.0;
}

} // namespace

Drop drawDrop(std::uint64_t seed)
{
    std::uint64_t state = seed;
    Drop drop{};
    drop.seed = seed;
    drop.prism = uniform(state) < 0.5;
    drop.size = kvo::Vec3(between(state, 0.1, 1.0), between(state, 0.1, 1.0),
                          drop.prism ? 0.0 : between(state, 0.1, 1.0));
    // A prism has drawn one number fewer than a box by here. Adding or removing a draw changes
    // what the seeds listed in the landing test stand for.
    drop.density = between(state, 300.0, 8000.0);
    // A uniform turn from three uniform numbers.
    const double u = uniform(state);
    const double a = 2.0 * std::numbers::pi * uniform(state);
    const double b = 2.0 * std::numbers::pi * uniform(state);
    // The squares of the four parts sum to (1 - u) + u = 1, so the quaternion needs no
    // normalising.
    drop.turn[0] = std::sqrt(1.0 - u) * std::sin(a);
    drop.turn[1] = std::sqrt(1.0 - u) * std::cos(a);
    drop.turn[2] = std::sqrt(u) * std::sin(b);
    drop.turn[3] = std::sqrt(u) * std::cos(b);
    // A spin about a uniform axis.
    const double up = between(state, -1.0, 1.0);
    const double around = 2.0 * std::numbers::pi * uniform(state);
    const double across = std::sqrt(1.0 - up * up);
    drop.spin = kvo::Vec3(across * std::cos(around), across * std::sin(around), up) *
                between(state, 0.0, 5.0);
    drop.height = between(state, 0.0, 1.0);
    return drop;
}

Landing land(const Drop& drop, Floor floor, double step, bool guard)
{
    test::Scene scene;
    scene.simulation->setTimeStep(step);
    if (!guard) {
        scene.backend->setGuardMargin(std::numeric_limits<double>::infinity());
    }
    test::floorOf(scene, floor);
    kvoCollide::Shape* shape = nullptr;
    const std::vector<kvo::Vec3> corners = cornersOf(drop);
    if (drop.prism) {
        shape = new kvoCollide::Convex(corners);
    } else {
        shape = new kvoCollide::Box(drop.size * 0.5);
    }
    const kvo::Quat turn(drop.turn[0], drop.turn[1], drop.turn[2], drop.turn[3]);
    kvo::RigidBody* body = scene.body("drop", shape, kvo::Vec3(), kvo::RigidBody::DYNAMICS, turn);
    const kvo::AffineMatrix4x4 turning(turn, kvo::Vec3());
    double low = 0.0;
    double halfDiagonal = 0.0;
    for (const kvo::Vec3& corner : corners) {
        low = std::min(low, turning.transformVector(corner).z);
        halfDiagonal = std::max(halfDiagonal, corner.length());
    }
    // The lowest turned corner lies below the centre, so low is negative: a height of 0.5 with low
    // at -0.3 starts the centre at 0.8.
    const double start = drop.height - low;
    body->getFrame()->setLocalTranslate(kvo::Vec3(0.3, 0.2, start));
    body->setAngularVelocity(drop.spin);
    kvo::MaterialRef stuff(new kvo::Material("stuff"));
    stuff->getBulkMaterial()->setDensity(drop.density);
    body->getGeometries().front()->setMaterial(stuff.get());
    test::weighByShape(body);

    Landing landing;
    // Rounding could put a body that starts flat on the floor a hair below its lowest rest; the
    // clamp keeps the root below from becoming NaN.
    const double fall = std::max(0.0, start - lowestRest(drop));
    landing.bound = 2.0 * std::sqrt(2.0 * test::g * fall) + drop.spin.length() * halfDiagonal;
    const double seconds = std::sqrt(2.0 * drop.height / test::g) + 0.6;
    const long steps = std::lround(seconds / step);
    for (long i = 1; i <= steps; ++i) {
        scene.simulation->stepForward();
        const kvo::Vec3& velocity = body->getVelocity();
        double speed = velocity.length();
        // NaN compares false with everything and would slip past the maximum below; as infinity it
        // exceeds any finite bound.
        if (!std::isfinite(speed) || !std::isfinite(body->getAngularVelocity().length()) ||
            !std::isfinite(test::position(body).length())) {
            speed = std::numeric_limits<double>::infinity();
        }
        // Strictly greater, so the time kept is that of the first step to reach the top speed.
        if (speed > landing.fastest) {
            landing.fastest = speed;
            landing.when = i * step;
        }
    }
    landing.guarded = scene.backend->getGuardedSolves();
    return landing;
}

} // namespace kvoBullet::drops
