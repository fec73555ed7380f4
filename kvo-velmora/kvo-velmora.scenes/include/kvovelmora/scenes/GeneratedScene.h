#pragma once

// Scenes generated as model text from a family and a seed: each family (Families.def) draws its
// parameters (sizes of 0.03 to 1 m, densities, spacing, gains, friction, restitution, heights,
// speeds, spins, which body the model makes first) from a std::mt19937_64 seeded with the seed,
// and writes a model that the loading API maps as any user's model. Bodies weigh what their
// shapes and densities say: no model here sets a mass or an inertia tensor. The same family and
// seed give the same text.

#include "kvo/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace kvovelmora::scenes {

enum class Family {
#define SCENE_FAMILY(enumerator, name, group, shape, floor, control) enumerator,
#include "kvovelmora/scenes/Families.def"
};

inline constexpr std::size_t familyCount = 0
#define SCENE_FAMILY(enumerator, name, group, shape, floor, control) +1
#include "kvovelmora/scenes/Families.def"
    ;

enum class Invariant {
#define SCENE_INVARIANT(enumerator, name, tolerance, unit, seen, figure) enumerator,
#include "kvovelmora/scenes/SceneInvariants.def"
};

inline constexpr std::size_t invariantCount = 0
#define SCENE_INVARIANT(enumerator, name, tolerance, unit, seen, figure) +1
#include "kvovelmora/scenes/SceneInvariants.def"
    ;

// The kinds of scene, each made by one function.
enum class Group {
    Column,
    Pile,
    Grasp,
    Chain,
    Throw,
    Impact,
    Drop,
    Roll,
    Rest,
    Ramp,
    RandomDrop,
    OffCentreRest,
    OffCentreDrop,
    LargeRest,
    LargeDrop,
    Bowl,
    Inside,
    InsideLarger,
    MassStack,
    MassPile,
    Spin,
    OverEdge,
    Shot,
    ChainOnFloor,
    Table,
    LoadedTable,
    GapGrasp,
    Cradle,
};
// The shapes of the moving bodies; Mixed: drawn for each body.
enum class Shape { Box, Sphere, Cylinder, Capsule, Hull, Mixed };
// What the bodies meet below them: a static box, a static convex hull, a static triangle mesh,
// a terrain (which collides as its height field), a triangle mesh of jagged bumps over the
// plane, the mesh bowl z = r²/2 (m), or nothing.
enum class Floor { None, Box, Hull, Mesh, Field, Bumps, Bowl };
// What drives or holds a scene's joints.
enum class Control { None, VelocityMotor, TorqueMotor, Range, Spring, ForceMotor };

struct FamilyInfo {
    const char* name;
    Group group;
    Shape shape;
    Floor floor;
    Control control;
};

const FamilyInfo& familyInfo(Family family);
// The family of the name, false for none.
bool familyNamed(const std::string& name, Family& family);
const char* invariantName(Invariant invariant);
double tolerance(Invariant invariant);

// The units of a failure's size (SI), and how it prints: lengths in mm, turns in mrad, speeds in
// m/s, energies in J, counts of solves as they are.
enum class Unit { Metre, Radian, Speed, Joule, Count };
Unit unitOf(Invariant invariant);
// The size beyond which a failure of the invariant is one a user sees.
double seenAt(Invariant invariant);

constexpr unsigned bit(Invariant invariant)
{
    return 1u << static_cast<unsigned>(invariant);
}

// A moving body as the checks see it: its name in the model, points of its shape in its own
// frame with the radius of the rounding about them (its lowest point is the lowest of the points
// less the radius), the radius of the ball about its origin that its shape holds, and the lowest
// height its centre of mass can reach in the run (m): the energy the scene starts with above
// those heights is what a rise of the energy is measured against (a thrown body's: its own
// height, so that its energy of motion is).
struct Probe {
    std::string name;
    std::vector<kvo::Vec3> points;
    double rounding = 0.0;
    double inner = 0.0;
    double lowest = 0.0;
};

struct GeneratedScene {
    Family family{};
    std::uint64_t seed = 0;
    // The model text; its last model is the scene.
    std::string text;
    std::vector<Probe> bodies;
    // The invariants checked (bit()).
    unsigned invariants = 0;
    // How long the scene runs (s).
    double seconds = 0.0;
    // The floor's surface: the plane through the origin across this normal, or where the floor
    // is a bowl, z = ½ c (x² + y²) along it, c its curvature (1/m).
    kvo::Vec3 floorNormal{0, 0, 1};
    double floorCurvature = 0.0;
    // How high the floor reaches above that surface (m): the top of its bumps. Bodies dropped
    // onto it start above that.
    double floorTop = 0.0;
    // How far the floor reaches from its middle along either of its sides, in its plane (m):
    // past its edge there is no floor, and the floor check does not look there.
    double floorHalf = std::numeric_limits<double>::infinity();
    // The bodies placed at rest (Rest), those that friction holds (Hold) and the boxes of a
    // column (Drift, Tilt), by their index in `bodies`.
    std::vector<std::size_t> resting;
    std::vector<std::size_t> held;
    std::vector<std::size_t> column;
    // The joints whose coordinates follow their speeds (Follow), by name: where there are any,
    // the bodies' places are not followed, as the bodies of an articulation move by their
    // joints' coordinates.
    std::vector<std::string> coordinates;
    // When the held bodies are held (s): Hold measures from where they are then (a grasp that
    // closes first).
    double heldFrom = 0.0;
    // Fling: a body's centre of mass may move at twice the speed that the whole energy the
    // scene starts with above the bodies' lowest reach (at least each one's weight times its
    // inner radius) and `energyGiven` would give it alone, plus `speedGiven`, plus 0.1 m/s, plus
    // the gravity times the time so far where `freeFall`, plus, past the floor's edge, what its
    // fall below the floor's plane gives. What motors, springs and forces can give (J); the speed
    // that what the energy does not count can give (a motor's speed, bodies made inside each
    // other pushed apart; m/s); whether a body may fall with nothing below it.
    double energyGiven = 0.0;
    double speedGiven = 0.0;
    bool freeFall = false;
    // Squeeze: in a pile, where nothing drives the bodies, none leaves faster than a body struck
    // by the fastest falling one may: a body bounced from a heavier one leaves at up to (1 + e)
    // times the speed it is struck at. The fastest fall is the largest speed that a body's
    // energy at the start (of motion, of spin and of its height above its lowest reach) gives it
    // alone. A body struck high may fall on, and so at a height h it may move at
    // √(((1 + e) × the fastest fall)² + 2 g (its highest reach so far − h)) + 0.1 m/s.
    // `restitution` is the largest e that two bodies, or a body and the floor, may meet with:
    // that of the scene's contacts, or the default where that is larger (every pair of materials
    // without a contact of its own meets by the default).
    double restitution = 0.0;
};

// The scene of the family drawn from the seed.
GeneratedScene generateScene(Family family, std::uint64_t seed);

// The time steps the scenes run at (s).
inline constexpr double sceneSteps[] = {1.0 / 60.0, 1.0 / 240.0, 1e-3, 5e-4};

} // namespace kvovelmora::scenes
