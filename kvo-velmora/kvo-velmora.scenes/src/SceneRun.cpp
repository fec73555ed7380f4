/*
 * Simulates a generated scene's model text on the Bullet backend and measures how far the motion
 * strays from the scene's invariants. runScene maps the text, finds the bodies and joints by name,
 * and records their starting energy, speeds and poses as references. After each step it compares
 * the new state with those references and with the step before, and worsenAt keeps the worst
 * figure of each checked invariant. The arrays per body share the index of scene.bodies, and the
 * values of the previous step may be overwritten only once they have been used. holds, seen,
 * outcomeOf and passes judge the resulting Figures without a simulation.
 */
#include "kvovelmora/scenes/SceneRun.h"

#include "SpeedTrack.h"

#include "kvo/AutoInit.h"
#include "kvo/Constraint1DOF.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace kvovelmora::scenes {

namespace {

double dot(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The rotation from `from` to `to` as a vector: its axis times its angle in [0, π].
kvo::Vec3 turnBetween(const kvo::Quat& to, const kvo::Quat& from)
{
    // The conjugate of a unit quaternion is its inverse, so the product is the turn that takes
    // `from` to `to`.
    kvo::Quat q = to * kvo::Quat(-from.x, -from.y, -from.z, from.w);
    // q and -q are the same rotation. Taking the one with w >= 0 keeps the half angle within [0,
    // π/2], and so the angle within [0, π].
    if (q.w < 0.0) {
        q = kvo::Quat(-q.x, -q.y, -q.z, -q.w);
    }
    const kvo::Vec3 u(q.x, q.y, q.z);
    const double s = u.length();
    // s is the sine of the half angle and w its cosine; atan2 stays accurate for tiny turns, where
    // an arccosine of w would lose digits. Without a turn there is no axis, and dividing by s
    // would give NaN.
    return s == 0.0 ? kvo::Vec3() : u * (2.0 * std::atan2(s, q.w) / s);
}

// The turn by whole turns more or less about its axis that lies nearest the turn expected (a body
// spinning by more than half a turn a step).
kvo::Vec3 nearestTurn(const kvo::Vec3& turn, const kvo::Vec3& expected)
{
    const double angle = turn.length();
    if (angle == 0.0) {
        return turn;
    }
    const kvo::Vec3 axis = turn * (1.0 / angle);
    const double whole = 2.0 * std::numbers::pi;
    // Adds the whole turns that bring the angle closest to the expected turn's part along the
    // axis. With an angle of 0.5 and 6.5 expected, 6.0 / 6.283 rounds to 1, and the result is
    // 6.783.
    return axis * (angle + whole * std::round((dot(expected, axis) - angle) / whole));
}

// The body's origin, its turn, and its centre of mass, whose velocity the body reports.
struct Pose {
    kvo::Vec3 position;
    kvo::Quat rotation;
    kvo::Vec3 centre;
};

Pose poseOf(const kvo::RigidBody& body)
{
    return {body.getFrame()->getTranslate(), body.getFrame()->getRotate(),
            body.getCmFrame()->getTranslate()};
}

bool finite(const kvo::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The energy of motion and height of the body, the centre of mass's height above `lowest`.
double energyOf(const kvo::RigidBody& body, const kvo::Vec3& pull, double lowest)
{
    const kvo::MassProperties& mass = *body.getMassProperties();
    const kvo::AffineMatrix4x4 cm = body.getCmFrame()->getMatrix();
    // The spin is turned into the axes of the centre of mass frame, in which the inertia tensor is
    // taken, before the product w·I·w is summed.
    const kvo::Vec3 w = cm.inverse().transformVector(body.getAngularVelocity());
    const kvo::SPDMatrix3x3& tensor = mass.getInertiaTensor();
    double spin = 0.0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Reads x, y and z as an array, which relies on Vec3 holding them next to each other
            // in that order.
            spin += (&w.x)[row] * tensor(row, column) * (&w.x)[column];
        }
    }
    const kvo::Vec3 v = body.getVelocity();
    // Up is against gravity, so the pull must not be zero. Subtracting `lowest` gives a body at
    // rest at its lowest an energy of zero.
    const kvo::Vec3 up = pull * (-1.0 / pull.length());
    const double height = dot(cm.getTranslate(), up) - lowest;
    return 0.5 * mass.getMass() * dot(v, v) + 0.5 * spin + mass.getMass() * pull.length() * height;
}

// Whether the point lies past the floor's edge, where there is no floor: the floor is turned
// about the y axis alone.
bool pastTheEdge(const kvo::Vec3& p, const GeneratedScene& scene)
{
    const kvo::Vec3& normal = scene.floorNormal;
    const double tilt = std::hypot(normal.x, normal.z);
    // The horizontal direction in the floor's plane that is turned with it, at right angles to y.
    // A level floor, with normal (0, 0, 1), gives (1, 0, 0), so the test is on |x| and |y|.
    const kvo::Vec3 side(normal.z / tilt, 0.0, -normal.x / tilt);
    return std::abs(dot(p, side)) > scene.floorHalf || std::abs(p.y) > scene.floorHalf;
}

// How deep the body's shape reaches below the floor's surface: the plane through the origin
// across the normal, or the bowl z = ½ c (x² + y²) about it (c: the curvature), a point's height
// above the bowl taken as its height above the bowl's surface below it times the cosine of the
// surface's slope there.
double depthUnder(const kvo::RigidBody& body, const Probe& probe, const GeneratedScene& scene)
{
    const kvo::Vec3& normal = scene.floorNormal;
    const double curvature = scene.floorCurvature;
    const kvo::AffineMatrix4x4 frame = body.getFrame()->getMatrix();
    // Stays at minus infinity if every point is past the edge, a figure that can never count as a
    // failure.
    double depth = -std::numeric_limits<double>::infinity();
    for (const kvo::Vec3& point : probe.points) {
        const kvo::Vec3 p = frame.transformPoint(point);
        if (pastTheEdge(p, scene)) {
            continue;
        }
        const double up = dot(p, normal);
        const kvo::Vec3 across = p - normal * up;
        const double r2 = dot(across, across);
        // With no curvature this is plainly the height above the plane, so flat floors and bowls
        // share the formula.
        const double height =
            (up - 0.5 * curvature * r2) / std::sqrt(1.0 + curvature * curvature * r2);
        // The shape reaches `rounding` beyond its points: a point 0.04 above the floor with a
        // rounding of 0.05 is 0.01 deep.
        depth = std::max(depth, probe.rounding - height);
    }
    return depth;
}

} // namespace

Figures runScene(const GeneratedScene& scene, double step, RunTo until)
{
    // Built on the first call and kept until the program ends, so later runs share it.
    static kvo::AutoInit engine;
    Figures figures;
    // Ends a run that cannot be judged. The infinite figures replace what was measured so far and
    // fail the invariants the scene checks; the others still hold.
    const auto breakAll = [&figures, &scene](const std::string& why, double when) {
        figures.broken = true;
        figures.why = why;
        for (std::size_t k = 0; k < invariantCount; ++k) {
            if (scene.invariants & bit(static_cast<Invariant>(k))) {
                figures.worst[k] = std::numeric_limits<double>::infinity();
                figures.when[k] = when;
                figures.size[k] = std::numeric_limits<double>::infinity();
            }
        }
        return figures;
    };
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    const auto backend = std::make_shared<kvoBullet::BulletBackend>();
    simulation->setPhysicsBackend(backend);
    simulation->setTimeStep(step);
    velmora::Core::Api::VelmoraContext context(std::vector<std::string>{});
    register_bundles(context);
    // Optional so that the result can be made inside the try block and still be used after it.
    std::optional<Result> loaded;
    try {
        const auto root =
            velmora::Core::Api::loadModelFromString(scene.text, std::nullopt, context);
        loaded.emplace(mapToResult(simulation.get(), context, root, nullptr, "scene.velmora"));
    } catch (const std::exception& raised) {
        return breakAll(std::string("the model raised: ") + raised.what(), 0.0);
    }
    const Result& result = *loaded;
    if (!result.errors().empty()) {
        std::string why = "the model does not map cleanly:";
        for (const std::string& error : get_error_strings(result.errors())) {
            why += "\n    " + error;
        }
        return breakAll(why, 0.0);
    }
    simulation->add(result.assembly().get());
    std::vector<const kvo::RigidBody*> bodies;
    for (const Probe& probe : scene.bodies) {
        // A missing body ends the run instead of being skipped, which keeps bodies[k] matched to
        // scene.bodies[k] throughout.
        const kvo::RigidBody* body = result.assembly()->getRigidBody(kvo::Name(probe.name));
        if (!body) {
            return breakAll("the mapped model has no body " + probe.name, 0.0);
        }
        bodies.push_back(body);
    }
    std::vector<const kvo::Constraint1DOF*> joints;
    for (const std::string& name : scene.coordinates) {
        const kvo::Constraint1DOF* joint = result.assembly()->getConstraint1DOF(kvo::Name(name));
        if (!joint) {
            return breakAll("the mapped model has no joint " + name, 0.0);
        }
        joints.push_back(joint);
    }
    const kvo::Vec3 pull = simulation->getUniformGravity();
    const auto energy = [&] {
        double sum = 0.0;
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            sum += energyOf(*bodies[k], pull, scene.bodies[k].lowest);
        }
        return sum;
    };
    const double start = energy();
    // A scene whose bodies start at their lowest and at rest measures against their weight
    // times their inner radius.
    double scale = start;
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        // The scale divides the energy figure below, so a starting energy of zero must not be left
        // as the scale.
        scale = std::max(scale, bodies[k]->getMassProperties()->getMass() * pull.length() *
                                    scene.bodies[k].inner);
    }
    // Energy may be lost but not regained, so a rise is measured from the lowest total so far, not
    // from the start.
    double lowestEnergy = start;
    // The speeds a body may reach before it is flung (Fling in GeneratedScene.h).
    std::vector<double> allowed;
    for (const kvo::RigidBody* body : bodies) {
        const double mass = body->getMassProperties()->getMass();
        // Twice the speed the body would have if it held all the energy, plus what the scene gives
        // and 0.1 m/s. With 8 J and 1 kg that is 2 · 4 + 0.1 = 8.1 m/s when no speed is given.
        allowed.push_back(2.0 * std::sqrt(2.0 * (scale + scene.energyGiven) / mass) +
                          scene.speedGiven + 0.1);
    }
    // What a body struck by the pile's fastest falling one may leave at (Squeeze in
    // GeneratedScene.h), and how high each body's centre of mass has been so far.
    const kvo::Vec3 up = pull * (-1.0 / pull.length());
    double fastestFall = 0.0;
    std::vector<double> highest;
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const double mass = bodies[k]->getMassProperties()->getMass();
        const double given = energyOf(*bodies[k], pull, scene.bodies[k].lowest);
        // The speed if all the body's own energy became motion. The inner max keeps a body that
        // starts below its lowest from giving the root of a negative number.
        fastestFall = std::max(fastestFall, std::sqrt(std::max(0.0, 2.0 * given / mass)));
        highest.push_back(dot(bodies[k]->getCmFrame()->getTranslate(), up));
    }
    // A light body hit by a far heavier one leaves at up to 1 + restitution times the striking
    // speed: 3 m/s at a restitution of 0.5 gives 4.5 m/s.
    const double struck = (1.0 + scene.restitution) * fastestFall;
    std::vector<Pose> placed;
    // Body k has its moves at 2k and its turns at 2k + 1; the joints follow after all the bodies.
    // The follow calls below index by this layout.
    std::vector<kvoBullet::sweep::SpeedTrack> tracks;
    for (const kvo::RigidBody* body : bodies) {
        placed.push_back(poseOf(*body));
        tracks.emplace_back(step, body->getVelocity());
        tracks.emplace_back(step, body->getAngularVelocity());
    }
    std::vector<Pose> held = placed;
    std::vector<double> anglesBefore;
    for (const kvo::Constraint1DOF* joint : joints) {
        tracks.emplace_back(step, kvo::Vec3(joint->getCurrentSpeed(), 0, 0));
        anglesBefore.push_back(joint->getAngle());
    }
    // Where the scene names joints, their angles are followed in place of the bodies' poses.
    const bool followBodies = joints.empty();
    std::vector<Pose> before = placed;
    std::vector<kvo::Vec3> spinsBefore;
    for (const kvo::RigidBody* body : bodies) {
        spinsBefore.push_back(body->getAngularVelocity());
    }
    std::vector<double> speedsBefore;
    for (const kvo::Constraint1DOF* joint : joints) {
        speedsBefore.push_back(joint->getCurrentSpeed());
    }
    double t = 0.0;
    // The figure, when it came, and where it fails, the size of the failure.
    const auto worsenAt = [&figures, &scene](Invariant invariant, double figure, double when,
                                             double size) {
        const auto k = static_cast<std::size_t>(invariant);
        if (!(scene.invariants & bit(invariant))) {
            return;
        }
        // A strict comparison, so `when` is the first time the worst figure was reached. NaN
        // compares false and would go unnoticed here, hence the separate checks for a finite
        // state.
        if (figure > figures.worst[k]) {
            figures.worst[k] = figure;
            figures.when[k] = when;
        }
        // The size is the largest among failing figures, in the invariant's own unit: an energy
        // figure is a ratio, but its size is in joules.
        if (figure > tolerance(invariant)) {
            figures.size[k] = std::max(figures.size[k], size);
        }
    };
    const auto worsen = [&worsenAt, &t](Invariant invariant, double figure) {
        worsenAt(invariant, figure, t, figure);
    };
    // A step is judged with the next one: its figure counts at its own end.
    const auto follow = [&worsenAt, &t, step](Invariant invariant,
                                              kvoBullet::sweep::SpeedTrack& track,
                                              const kvo::Vec3& change, const kvo::Vec3& speed) {
        const double figure = track.step(change, speed);
        worsenAt(invariant, figure, t - step, track.missed());
    };
    // Rounded, not truncated, so that a quotient just under a whole number does not cost the last
    // step.
    const long steps = std::lround(scene.seconds / step);
    for (long i = 0; i < steps; ++i) {
        try {
            simulation->stepForward();
        } catch (const std::exception& refusal) {
            return breakAll(std::string("the step was refused: ") + refusal.what(), t);
        }
        t = simulation->getTimeStamp();
        worsen(Invariant::Guard, static_cast<double>(backend->getGuardedSolves()));
        const double now = energy();
        // The sum takes in the velocities and heights of all bodies, so one bad value shows here,
        // before comparisons with NaN could let it pass.
        if (!std::isfinite(now)) {
            return breakAll("the state is not finite", t);
        }
        lowestEnergy = std::min(lowestEnergy, now);
        // A rise from 10 J to 10.5 J on a scale of 20 J is a figure of 0.025 and a size of 0.5 J.
        worsenAt(Invariant::Energy, (now - lowestEnergy) / scale, t, now - lowestEnergy);
        const double fall = scene.freeFall ? pull.length() * t : 0.0;
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            const kvo::RigidBody& body = *bodies[k];
            const Pose pose = poseOf(body);
            if (followBodies) {
                follow(Invariant::FollowMove, tracks[2 * k], pose.centre - before[k].centre,
                       body.getVelocity());
                // The poses alone show a turn of at most π. At 400 rad/s a step of 1/60 s covers
                // 6.67 rad but reads as 0.38; the mean of the spins before and after restores the
                // lost whole turn.
                follow(Invariant::FollowTurn, tracks[2 * k + 1],
                       nearestTurn(turnBetween(pose.rotation, before[k].rotation),
                                   (spinsBefore[k] + body.getAngularVelocity()) * (0.5 * step)),
                       body.getAngularVelocity());
            }
            // Replaced only now, since the two follow calls above need the previous step's values.
            before[k] = pose;
            spinsBefore[k] = body.getAngularVelocity();
            // Past the floor's edge a body may fall below the floor.
            const double below = pastTheEdge(pose.centre, scene)
                                     ? std::max(0.0, -dot(pose.centre, scene.floorNormal))
                                     : 0.0;
            const double speed = body.getVelocity().length();
            // The figure is the excess over the allowance, negative while the body is within it. A
            // fall of 5 m past the edge at 10 m/s² adds 10 m/s.
            worsen(Invariant::Fling,
                   speed - allowed[k] - fall - std::sqrt(2.0 * pull.length() * below));
            const double height = dot(pose.centre, up);
            // Raised before it is used, so the drop under the root below is never negative.
            highest[k] = std::max(highest[k], height);
            // A body leaving at `struck` gains speed as it drops from its highest point: 3 m/s and
            // a drop of 0.8 m at 10 m/s² allow 5 m/s, plus 0.1.
            worsen(Invariant::Squeeze,
                   speed -
                       std::sqrt(struck * struck + 2.0 * pull.length() * (highest[k] - height)) -
                       0.1);
            // worsenAt would ignore the figure anyway; testing first saves going through the
            // probe's points at each step.
            if (scene.invariants & bit(Invariant::Floor)) {
                worsen(Invariant::Floor, depthUnder(body, scene.bodies[k], scene));
            }
            // Takes each pair once. The inner radii about the bodies' origins overlap when their
            // sum exceeds the distance: 0.1 + 0.1 at 0.15 apart gives 0.05.
            for (std::size_t j = k + 1; j < bodies.size(); ++j) {
                worsen(Invariant::Overlap,
                       scene.bodies[k].inner + scene.bodies[j].inner -
                           (pose.position - poseOf(*bodies[j]).position).length());
            }
        }
        for (std::size_t k = 0; k < joints.size(); ++k) {
            const double angle = joints[k]->getAngle();
            // By whole turns more or less, nearest the turn its speeds cover.
            const double speed = joints[k]->getCurrentSpeed();
            const double expected = 0.5 * (speedsBefore[k] + speed) * step;
            // If 6.5 rad is expected and the angle reads 0.3 further, the remainder of -6.2 is
            // 0.083 and the change 6.583, which is 0.3 plus a whole turn.
            const double change = expected + std::remainder(angle - anglesBefore[k] - expected,
                                                            2.0 * std::numbers::pi);
            speedsBefore[k] = speed;
            follow(Invariant::FollowTurn, tracks[2 * bodies.size() + k], kvo::Vec3(change, 0, 0),
                   kvo::Vec3(speed, 0, 0));
            anglesBefore[k] = angle;
        }
        // Both measure from the starting pose, so slow creep adds up over the run.
        const auto moved = [&](std::size_t k) {
            return poseOf(*bodies[k]).position - placed[k].position;
        };
        const auto turned = [&](std::size_t k) {
            return turnBetween(poseOf(*bodies[k]).rotation, placed[k].rotation).length();
        };
        for (const std::size_t k : scene.resting) {
            worsen(Invariant::RestMove, moved(k).length());
            worsen(Invariant::RestTurn, turned(k));
        }
        for (const std::size_t k : scene.held) {
            // Until heldFrom the reference moves along with the body; afterwards it stays at the
            // last pose taken, and slip counts from there.
            if (t <= scene.heldFrom) {
                held[k] = poseOf(*bodies[k]);
            } else {
                worsen(Invariant::Hold, (poseOf(*bodies[k]).position - held[k].position).length());
            }
        }
        for (const std::size_t k : scene.column) {
            const kvo::Vec3 d = moved(k);
            // Leaves out z, because the boxes start with gaps between them and sink as these
            // close.
            worsen(Invariant::Drift, std::hypot(d.x, d.y));
            worsen(Invariant::Tilt, turned(k));
        }
        // Energy does not depend on sideways position, so the first body's is tested here. This
        // needs a scene with at least one body.
        if (!finite(poseOf(*bodies.front()).position)) {
            return breakAll("the state is not finite", t);
        }
        // Tested after all of the step's figures are in, so a run that stops early still reports
        // every invariant that failed by then.
        if (until == RunTo::FirstFailure && !passes(scene, figures)) {
            break;
        }
    }
    return figures;
}

bool holds(const GeneratedScene& scene, const Figures& figures, Invariant invariant)
{
    const auto k = static_cast<std::size_t>(invariant);
    // An invariant the scene does not check holds whatever its figure, and a figure equal to the
    // tolerance still holds.
    return !(scene.invariants & bit(invariant)) || figures.worst[k] <= tolerance(invariant);
}

bool passes(const GeneratedScene& scene, const Figures& figures)
{
    // A failure too small to be seen does not pass either.
    return outcomeOf(scene, figures) == Outcome::Passed;
}

// Needs both a failure and a size above the visible limit, so a large figure within its tolerance
// is not seen.
bool seen(const GeneratedScene& scene, const Figures& figures, Invariant invariant)
{
    return !holds(scene, figures, invariant) &&
           figures.size[static_cast<std::size_t>(invariant)] > seenAt(invariant);
}

Outcome outcomeOf(const GeneratedScene& scene, const Figures& figures)
{
    Outcome outcome = Outcome::Passed;
    for (std::size_t k = 0; k < invariantCount; ++k) {
        const auto invariant = static_cast<Invariant>(k);
        if (seen(scene, figures, invariant)) {
            // Nothing ranks above Seen, so the search can end; Corrected must wait, as a later
            // invariant may still be seen.
            return Outcome::Seen;
        }
        if (!holds(scene, figures, invariant)) {
            outcome = Outcome::Corrected;
        }
    }
    return outcome;
}

} // namespace kvovelmora::scenes
