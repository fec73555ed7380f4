#include "InvariantSweep.h"

#include "SpeedTrack.h"

#include "kvo/Hinge.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace kvoBullet::sweep {

namespace {

using test::frameAt;
using test::g;
using test::position;
using test::zToY;

// The vector algebra the checks need, on the engine's plain types.

double dot(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

kvo::Vec3 cross(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

kvo::Quat conjugate(const kvo::Quat& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// The vector turned by the rotation.
kvo::Vec3 rotate(const kvo::Quat& q, const kvo::Vec3& v)
{
    const kvo::Vec3 u(q.x, q.y, q.z);
    const kvo::Vec3 t = cross(u, v) * 2.0;
    return v + t * q.w + cross(u, t);
}

kvo::Quat orientation(const kvo::RigidBody* body)
{
    return body->getFrame()->getRotate();
}

// The inertia tensor in world terms times the vector: the tensor is given in the body's axes
// (the centre-of-mass frame is the body frame in every scene here).
kvo::Vec3 inertiaTimes(const kvo::RigidBody* body, const kvo::Vec3& v)
{
    const kvo::Quat q = orientation(body);
    const kvo::Vec3 local = rotate(conjugate(q), v);
    const kvo::SPDMatrix3x3& tensor = body->getMassProperties()->getInertiaTensor();
    kvo::Vec3 product;
    product.x = tensor(0, 0) * local.x + tensor(0, 1) * local.y + tensor(0, 2) * local.z;
    product.y = tensor(1, 0) * local.x + tensor(1, 1) * local.y + tensor(1, 2) * local.z;
    product.z = tensor(2, 0) * local.x + tensor(2, 1) * local.y + tensor(2, 2) * local.z;
    return rotate(q, product);
}

// A body without a shape: a point mass of the given isotropic moment, so that only its place
// matters.
kvo::RigidBody* lump(Built& built, const char* name, const kvo::Vec3& at, double mass,
                     double moment)
{
    kvo::RigidBody* body = built.scene.body(name, nullptr, at);
    body->getMassProperties()->setMass(mass);
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
    built.moving.push_back(body);
    return body;
}

// A body with a shape, of the given mass and principal moments.
kvo::RigidBody* solid(Built& built, const char* name, kvoCollide::Shape* shape, const kvo::Vec3& at,
                      double mass, const kvo::Vec3& moments, const kvo::Quat& rotation = {})
{
    kvo::RigidBody* body = built.scene.body(name, shape, at, kvo::RigidBody::DYNAMICS, rotation);
    body->getMassProperties()->setMass(mass);
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moments.x, moments.y, moments.z)));
    built.moving.push_back(body);
    return body;
}

// A hinge about the world's y axis through the point, between two bodies (null: the world)
// that stand unturned.
kvo::Hinge* hingeAt(Built& built, kvo::RigidBody* a, kvo::RigidBody* b, const kvo::Vec3& at)
{
    const kvo::Vec3 inB = b ? at - position(b) : at;
    auto* hinge = new kvo::Hinge(a, frameAt(at - position(a), zToY), b, frameAt(inB, zToY));
    built.scene.assembly->add(hinge);
    built.coordinates.push_back(hinge);
    return hinge;
}

// Where a point `length` below the pivot stands swung out by the angle about the world's y
// axis (towards +x).
kvo::Vec3 swung(const kvo::Vec3& pivot, double length, double angle)
{
    return pivot + kvo::Vec3(std::sin(angle), 0.0, -std::cos(angle)) * length;
}

// A cube of side 0.5 and 1 kg.
kvo::RigidBody* cube(Built& built, const char* name, const kvo::Vec3& at,
                     const kvo::Quat& rotation = {})
{
    const double moment = 1.0 / 24.0;
    return solid(built, name, new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)), at, 1.0,
                 kvo::Vec3(moment, moment, moment), rotation);
}

void thrownBall(Built& built)
{
    kvo::RigidBody* ball = solid(built, "ball", new kvoCollide::Sphere(0.1), kvo::Vec3(0, 0, 10),
                                 1.0, kvo::Vec3(0.004, 0.004, 0.004));
    ball->setVelocity(kvo::Vec3(3, 0, 5));
    ball->setAngularVelocity(kvo::Vec3(1, 2, 3));
    built.followed.push_back(ball);
}

void spinningBody(Built& built)
{
    built.scene.simulation->setUniformGravity(kvo::Vec3());
    kvo::RigidBody* body = built.scene.body("spinner", nullptr, kvo::Vec3());
    body->getMassProperties()->setMass(1.0);
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(1.0, 2.0, 3.0)));
    body->setVelocity(kvo::Vec3(1, 0, 0));
    body->setAngularVelocity(kvo::Vec3(0.3, 0.2, 3.0));
    built.moving.push_back(body);
    built.followed.push_back(body);
}

void pendulum(Built& built)
{
    kvo::RigidBody* bob = lump(built, "bob", swung(kvo::Vec3(), 1.0, 1.0), 1.0, 0.01);
    hingeAt(built, bob, nullptr, kvo::Vec3());
}

void doublePendulum(Built& built)
{
    const kvo::Vec3 elbow = swung(kvo::Vec3(), 1.0, 1.0);
    kvo::RigidBody* upper = lump(built, "upper", swung(kvo::Vec3(), 0.5, 1.0), 1.0, 1.0 / 12.0);
    kvo::RigidBody* lower = lump(built, "lower", swung(elbow, 0.5, 2.0), 1.0, 1.0 / 12.0);
    hingeAt(built, upper, nullptr, kvo::Vec3());
    hingeAt(built, lower, upper, elbow);
}

// Five rods of 0.4 m and 0.5 kg hinged end to end from the world, lying along x and turning
// about the first hinge as one at the given speed; that hinge.
kvo::Hinge* chain(Built& built, double turning)
{
    static const char* const names[] = {"link0", "link1", "link2", "link3", "link4"};
    kvo::RigidBody* previous = nullptr;
    kvo::Hinge* root = nullptr;
    for (int i = 0; i < 5; ++i) {
        const kvo::Vec3 joint(0.4 * i, 0, 0);
        const kvo::Vec3 centre = joint + kvo::Vec3(0.2, 0, 0);
        kvo::RigidBody* link = lump(built, names[i], centre, 0.5, 0.5 * 0.16 / 12.0);
        link->setAngularVelocity(kvo::Vec3(0, turning, 0));
        link->setVelocity(kvo::Vec3(0, 0, -turning * centre.x));
        kvo::Hinge* hinge = hingeAt(built, link, previous, joint);
        root = root ? root : hinge;
        previous = link;
    }
    return root;
}

// Drives the hinge at the speed by a rigid motor of a force range far beyond its load.
void drive(kvo::Hinge& hinge, double speed)
{
    kvo::TargetSpeedController& motor = *hinge.getMotor1D();
    motor.setEnable(true);
    motor.setSpeed(speed);
    motor.setForceRange(kvo::RangeReal(-1e4, 1e4));
}

void chainOfFive(Built& built)
{
    chain(built, 0.0);
}

// Turned at 0.5 rad/s from the start, its links whipping below the first.
void chainDrivenAtItsRoot(Built& built)
{
    const double speed = 0.5;
    drive(*chain(built, speed), speed);
}

// A parallelogram: two cranks of 0.6 m hung 1 m apart and a coupler across their tips, swung
// out by 0.8 rad. The second crank's hinge to the world closes the loop, solved iteratively.
constexpr double fourBarAngle = 0.8;

void fourBar(Built& built)
{
    const kvo::Vec3 pivotB(1, 0, 0);
    const kvo::Vec3 tipA = swung(kvo::Vec3(), 0.6, fourBarAngle);
    const kvo::Vec3 tipB = swung(pivotB, 0.6, fourBarAngle);
    kvo::RigidBody* crankA =
        lump(built, "crankA", swung(kvo::Vec3(), 0.3, fourBarAngle), 1.0, 0.03);
    kvo::RigidBody* coupler = lump(built, "coupler", (tipA + tipB) * 0.5, 1.0, 1.0 / 12.0);
    kvo::RigidBody* crankB = lump(built, "crankB", swung(pivotB, 0.3, fourBarAngle), 1.0, 0.03);
    hingeAt(built, crankA, nullptr, kvo::Vec3());
    hingeAt(built, coupler, crankA, tipA);
    hingeAt(built, crankB, coupler, tipB);
    hingeAt(built, crankB, nullptr, pivotB)->setSolveType(kvo::Constraint::ITERATIVE);
}

// A four-bar that is no parallelogram: a crank of 1 m swung out by 1 rad, a coupler of 2.2 m and
// a rocker of 1.4 m hung 2 m from the crank, rods of 1 kg. It passes through its toggle
// positions, where the crank lines up with the coupler.
void togglingFourBar(Built& built)
{
    const kvo::Vec3 pivot(2, 0, 0);
    const kvo::Vec3 tip = swung(kvo::Vec3(), 1.0, 1.0);
    const kvo::Vec3 meeting = test::fourBarMeeting(tip, pivot, 2.2, 1.4);
    kvo::RigidBody* crank = lump(built, "crank", tip * 0.5, 1.0, 1.0 / 12.0);
    kvo::RigidBody* coupler = lump(built, "coupler", (tip + meeting) * 0.5, 1.0, 2.2 * 2.2 / 12.0);
    kvo::RigidBody* rocker = lump(built, "rocker", (pivot + meeting) * 0.5, 1.0, 1.4 * 1.4 / 12.0);
    hingeAt(built, crank, nullptr, kvo::Vec3());
    hingeAt(built, coupler, crank, tip);
    hingeAt(built, rocker, nullptr, pivot);
    hingeAt(built, coupler, rocker, meeting);
}

// Two rods of 1 m and 1 kg lying along x, the first hung from the world by an iterative hinge:
// an articulation on a floating base that the hinge's rows hold to the world.
void iterativeDoublePendulum(Built& built)
{
    kvo::RigidBody* upper = lump(built, "upper", kvo::Vec3(0.5, 0, 0), 1.0, 1.0 / 12.0);
    kvo::RigidBody* lower = lump(built, "lower", kvo::Vec3(1.5, 0, 0), 1.0, 1.0 / 12.0);
    hingeAt(built, upper, nullptr, kvo::Vec3())->setSolveType(kvo::Constraint::ITERATIVE);
    hingeAt(built, lower, upper, kvo::Vec3(1, 0, 0));
}

// A 2 kg arm of 1 m sticking out along x from a hinge to the world; gravity turns it the
// positive way.
kvo::RigidBody* arm(Built& built)
{
    return lump(built, "arm", kvo::Vec3(0.5, 0, 0), 2.0, 2.0 / 12.0);
}

constexpr double bobAngle = 0.8;

void armOnItsBound(Built& built)
{
    kvo::RigidBody* held = arm(built);
    kvo::Hinge* shoulder = hingeAt(built, held, nullptr, kvo::Vec3());
    shoulder->getRange1D()->setEnable(true);
    shoulder->getRange1D()->setRange(-0.5, 0.0);
    const kvo::Vec3 tip(1, 0, 0);
    kvo::RigidBody* bob = lump(built, "bob", swung(tip, 0.5, bobAngle), 1.0, 0.01);
    hingeAt(built, bob, held, tip);
    built.resting.push_back(held);
}

void armHeldByAMotor(Built& built)
{
    kvo::RigidBody* held = arm(built);
    drive(*hingeAt(built, held, nullptr, kvo::Vec3()), 0.0);
    built.resting.push_back(held);
}

void iterativePendulum(Built& built)
{
    kvo::RigidBody* bob = lump(built, "bob", swung(kvo::Vec3(), 1.0, 1.0), 1.0, 0.01);
    hingeAt(built, bob, nullptr, kvo::Vec3())->setSolveType(kvo::Constraint::ITERATIVE);
    built.followed.push_back(bob);
}

void boxResting(Built& built)
{
    built.scene.ground();
    kvo::RigidBody* box = cube(built, "box", kvo::Vec3(0, 0, 0.25));
    built.followed.push_back(box);
    built.resting.push_back(box);
}

// A cylinder of radius 0.2, length 1 and 1 kg lying along its y axis on the ground.
kvo::RigidBody* cylinderOnTheGround(Built& built)
{
    const double r = 0.2;
    const double across = (3 * r * r + 1.0) / 12.0;
    built.scene.ground();
    kvo::RigidBody* cylinder = solid(built, "cylinder", new kvoCollide::Cylinder(r, 1.0),
                                     kvo::Vec3(0, 0, r), 1.0, kvo::Vec3(across, r * r / 2, across));
    built.followed.push_back(cylinder);
    return cylinder;
}

void cylinderOnItsSide(Built& built)
{
    built.resting.push_back(cylinderOnTheGround(built));
}

// Rolls across its axis at 0.2 m/s: 4 m in 20 s.
void cylinderRolling(Built& built)
{
    kvo::RigidBody* cylinder = cylinderOnTheGround(built);
    cylinder->setVelocity(kvo::Vec3(0.2, 0, 0));
    cylinder->setAngularVelocity(kvo::Vec3(0, 0.2 / 0.2, 0));
}

// Rolls at 0.5 m/s from 5 m short of the ground's middle: still on it after 20 s.
void ballRolling(Built& built)
{
    const double r = 0.2;
    built.scene.ground();
    kvo::RigidBody* ball = solid(built, "ball", new kvoCollide::Sphere(r), kvo::Vec3(-5, 0, r), 1.0,
                                 kvo::Vec3(0.016, 0.016, 0.016));
    ball->setVelocity(kvo::Vec3(0.5, 0, 0));
    ball->setAngularVelocity(kvo::Vec3(0, 0.5 / r, 0));
    built.followed.push_back(ball);
}

void columnOfBoxes(Built& built)
{
    static const char* const names[] = {"box0", "box1", "box2", "box3"};
    built.scene.ground();
    for (int i = 0; i < 4; ++i) {
        kvo::RigidBody* box = cube(built, names[i], kvo::Vec3(0, 0, 0.25 + 0.5 * i));
        built.followed.push_back(box);
        built.resting.push_back(box);
    }
}

// Slides at 2 m/s on the default friction of 0.5: it stops after 0.41 s.
void boxSliding(Built& built)
{
    built.scene.ground();
    kvo::RigidBody* box = cube(built, "box", kvo::Vec3(0, 0, 0.25));
    box->setVelocity(kvo::Vec3(2, 0, 0));
    built.followed.push_back(box);
    built.resting.push_back(box);
}

// A 20° ramp, below the default friction's angle of 26.6°.
void boxOnARamp(Built& built)
{
    const double angle = 20.0 * std::numbers::pi / 180.0;
    const kvo::Quat tilt = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), angle);
    built.scene.ground(tilt);
    const kvo::Vec3 normal(std::sin(angle), 0, std::cos(angle));
    kvo::RigidBody* box = cube(built, "box", normal * 0.25, tilt);
    built.followed.push_back(box);
    built.resting.push_back(box);
}

constexpr unsigned energy = bit(Invariant::Energy);
constexpr unsigned rest = bit(Invariant::Rest);
constexpr unsigned momenta = bit(Invariant::Momentum) | bit(Invariant::AngularMomentum);
constexpr unsigned follow = bit(Invariant::Follow);

// The energy a pendulum of the given mass gains hanging down from the angle, its centre of mass
// at the distance from its hinge.
double swingEnergy(double mass, double distance, double angle)
{
    return mass * g * distance * (1.0 - std::cos(angle));
}

const SweepScene scenes[] = {
    {"thrown ball", thrownBall, energy | momenta | follow, 0.5 * 34.0 + 0.5 * 0.004 * 14.0, 0.0,
     20.0},
    {"torque-free spinning body", spinningBody, energy | momenta | follow,
     0.5 + 0.5 * (0.09 + 2.0 * 0.04 + 3.0 * 9.0), 0.0, 20.0},
    {"pendulum", pendulum, energy | follow, swingEnergy(1.0, 1.0, 1.0), 0.0, 20.0},
    // Both rods' centres of mass fall to hanging straight down.
    {"double pendulum", doublePendulum, energy | follow,
     g*(2.0 - 1.5 * std::cos(1.0) - 0.5 * std::cos(2.0)), 0.0, 20.0},
    // Five rods of 0.4 m and 0.5 kg from lying along x to hanging.
    {"chain of 5", chainOfFive, energy | follow, 0.5 * g*(0.2 + 0.6 + 1.0 + 1.4 + 1.8), 0.0, 20.0},
    // The motor adds and takes energy: the chain's swing energy as above.
    {"chain of 5 driven at its root", chainDrivenAtItsRoot, follow,
     0.5 * g*(0.2 + 0.6 + 1.0 + 1.4 + 1.8), 0.0, 20.0},
    {"four-bar loop", fourBar, energy | follow,
     swingEnergy(1.0, 0.3, fourBarAngle) * 2.0 + swingEnergy(1.0, 0.6, fourBarAngle), 0.0, 20.0},
    // Its swing: the most kinetic energy it reaches.
    {"four-bar through its toggle positions", togglingFourBar, energy | follow, 8.5, 0.0, 20.0},
    {"arm on its range bound, bob swinging", armOnItsBound, energy | rest | follow,
     swingEnergy(1.0, 0.5, bobAngle), 0.0, 20.0},
    // The arm's weight times its reach.
    {"arm held by a motor at speed 0", armHeldByAMotor, energy | rest | follow, 2.0 * g * 0.5, 0.0,
     20.0},
    {"iterative pendulum", iterativePendulum, energy | follow, swingEnergy(1.0, 1.0, 1.0), 0.0,
     60.0},
    // Both rods' centres of mass fall from lying along x to hanging straight down.
    {"iterative double pendulum", iterativeDoublePendulum, energy | follow, g*(0.5 + 1.5), 0.0,
     20.0},
    // Resting bodies: their weight times their half height.
    {"box resting", boxResting, energy | rest | follow, g * 0.25, 0.0, 20.0},
    {"cylinder on its side", cylinderOnItsSide, energy | rest | follow, g * 0.2, 0.0, 20.0},
    // Its energy of motion, rolling: (m + I / r²) v² / 2.
    {"cylinder rolling", cylinderRolling, energy | follow, 0.5 * 1.5 * 0.04, 0.0, 20.0},
    {"ball rolling", ballRolling, energy | follow, 0.5 * 0.25 + 0.5 * 0.016 * 6.25, 0.0, 20.0},
    {"column of 4 boxes", columnOfBoxes, energy | rest | follow, 4.0 * g * 0.25, 0.0, 20.0},
    {"box sliding to a stop", boxSliding, energy | rest | follow, 0.5 * 4.0, 1.0, 20.0},
    {"box on a 20 degree ramp", boxOnARamp, energy | rest | follow, g * 0.25, 0.0, 20.0},
};

struct SweepInvariantInfo {
    const char* name;
    double tolerance;
};

const SweepInvariantInfo sweepInvariantInfo[] = {
#define SWEEP_INVARIANT(enumerator, name, tolerance, figure) {name, tolerance},
#include "Invariants.def"
};

// What a body's state was at the start of a step.
struct BodyState {
    kvo::Vec3 position;
    kvo::Quat rotation;
    kvo::Vec3 velocity;
    kvo::Vec3 angularVelocity;
};

BodyState stateOf(const kvo::RigidBody* body)
{
    return {position(body), orientation(body), body->getVelocity(), body->getAngularVelocity()};
}

struct SweepTotals {
    double energy = 0.0;
    double mass = 0.0;
    kvo::Vec3 momentum;
    kvo::Vec3 centre;
    kvo::Vec3 angularMomentum;
};

SweepTotals totals(const Built& built)
{
    SweepTotals t;
    const kvo::Vec3 gravity = built.scene.simulation->getUniformGravity();
    kvo::Vec3 weighted;
    for (const kvo::RigidBody* body : built.moving) {
        const double m = body->getMassProperties()->getMass();
        const kvo::Vec3 v = body->getVelocity();
        const kvo::Vec3 w = body->getAngularVelocity();
        t.energy += 0.5 * m * dot(v, v) + 0.5 * dot(w, inertiaTimes(body, w)) -
                    m * dot(gravity, position(body));
        t.mass += m;
        t.momentum = t.momentum + v * m;
        weighted = weighted + position(body) * m;
    }
    t.centre = weighted * (1.0 / t.mass);
    const kvo::Vec3 drift = t.momentum * (1.0 / t.mass);
    for (const kvo::RigidBody* body : built.moving) {
        const double m = body->getMassProperties()->getMass();
        t.angularMomentum = t.angularMomentum + inertiaTimes(body, body->getAngularVelocity()) +
                            cross(position(body) - t.centre, body->getVelocity() - drift) * m;
    }
    return t;
}

} // namespace

const char* invariantName(Invariant invariant)
{
    return sweepInvariantInfo[static_cast<std::size_t>(invariant)].name;
}

double tolerance(Invariant invariant)
{
    return sweepInvariantInfo[static_cast<std::size_t>(invariant)].tolerance;
}

std::span<const SweepScene> sweepScenes()
{
    return scenes;
}

bool holds(const Figures& figures, Invariant invariant)
{
    return !figures.refused &&
           figures.worst[static_cast<std::size_t>(invariant)] <= tolerance(invariant);
}

Figures runSweep(const SweepScene& sweepScene, double step, double seconds)
{
    Built built;
    built.scene.simulation->setTimeStep(step);
    sweepScene.build(built);
    kvoSDK::Simulation& simulation = *built.scene.simulation;
    Figures figures;
    double t = 0.0;
    const auto worsenAt = [&figures, &sweepScene](Invariant invariant, double figure, double when) {
        const auto k = static_cast<std::size_t>(invariant);
        if ((sweepScene.invariants & bit(invariant)) && figure > figures.worst[k]) {
            figures.worst[k] = figure;
            figures.when[k] = when;
        }
    };
    const auto worsen = [&worsenAt, &t](Invariant invariant, double figure) {
        worsenAt(invariant, figure, t);
    };
    // A step is judged with the next one: its figure counts at its own end.
    const auto judgeFollow = [&worsenAt, &t, step](SpeedTrack& track, const kvo::Vec3& change,
                                                   const kvo::Vec3& speed) {
        worsenAt(Invariant::Follow, track.step(change, speed), t - step);
    };
    const SweepTotals start = totals(built);
    const kvo::Vec3 gravity = simulation.getUniformGravity();
    const double momentumScale = std::max(start.momentum.length(), start.mass * 1.0);
    double lowestEnergy = start.energy;
    std::vector<BodyState> rests;
    std::vector<BodyState> before(built.followed.size());
    std::vector<double> anglesBefore(built.coordinates.size());
    // Each followed body's place and turn, then each coordinate.
    std::vector<SpeedTrack> tracks;
    for (const kvo::RigidBody* body : built.followed) {
        tracks.emplace_back(step, body->getVelocity());
        tracks.emplace_back(step, body->getAngularVelocity());
    }
    for (const kvo::Constraint1DOF* coordinate : built.coordinates) {
        tracks.emplace_back(step, kvo::Vec3(coordinate->getCurrentSpeed(), 0, 0));
    }
    const long steps = std::lround(seconds / step);
    for (long i = 0; i < steps; ++i) {
        if (rests.empty() && simulation.getTimeStamp() + 0.5 * step >= sweepScene.restFrom) {
            for (const kvo::RigidBody* body : built.resting) {
                rests.push_back(stateOf(body));
            }
        }
        for (std::size_t k = 0; k < built.followed.size(); ++k) {
            before[k] = stateOf(built.followed[k]);
        }
        for (std::size_t k = 0; k < built.coordinates.size(); ++k) {
            anglesBefore[k] = built.coordinates[k]->getAngle();
        }
        try {
            simulation.stepForward();
        } catch (const std::exception& refusal) {
            figures.refused = true;
            figures.refusal = refusal.what();
            return figures;
        }
        t = simulation.getTimeStamp();
        const SweepTotals now = totals(built);
        lowestEnergy = std::min(lowestEnergy, now.energy);
        worsen(Invariant::Energy, (now.energy - lowestEnergy) / sweepScene.energyScale);
        worsen(Invariant::Momentum,
               (now.momentum - start.momentum - gravity * (start.mass * t)).length() /
                   momentumScale);
        if (sweepScene.invariants & bit(Invariant::AngularMomentum)) {
            worsen(Invariant::AngularMomentum,
                   (now.angularMomentum - start.angularMomentum).length() /
                       start.angularMomentum.length());
        }
        auto track = tracks.begin();
        for (std::size_t k = 0; k < built.followed.size(); ++k) {
            const BodyState after = stateOf(built.followed[k]);
            judgeFollow(*track++, after.position - before[k].position, after.velocity);
            judgeFollow(*track++, turnBetween(before[k].rotation, after.rotation),
                        after.angularVelocity);
        }
        for (std::size_t k = 0; k < built.coordinates.size(); ++k) {
            const double change = std::remainder(built.coordinates[k]->getAngle() - anglesBefore[k],
                                                 2.0 * std::numbers::pi);
            judgeFollow(*track++, kvo::Vec3(change, 0, 0),
                        kvo::Vec3(built.coordinates[k]->getCurrentSpeed(), 0, 0));
        }
        for (std::size_t k = 0; k < rests.size(); ++k) {
            const BodyState held = stateOf(built.resting[k]);
            worsen(Invariant::Rest, (held.position - rests[k].position).length());
            worsen(Invariant::Rest, turnBetween(rests[k].rotation, held.rotation).length());
        }
    }
    return figures;
}

} // namespace kvoBullet::sweep
