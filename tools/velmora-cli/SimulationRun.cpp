/*
 * Steps a simulation for a given time and hands its state to a callback as lines of JSON.
 * runSimulation collects the bodies and joints once, splits the time into whole steps and a
 * shortened last one with planSteps, and formats a frame with frameLine wherever one is due.
 * plannedStepCount predicts the same split for the command line's limit; both rely on landsOn, so
 * they must be changed together.
 */
#include "SimulationRun.h"

#include "velmora/JsonText.h"

#include <cmath>
#include <utility>

namespace velmora::cli {

namespace {

void appendNumbers(std::string& out, std::initializer_list<double> values)
{
    out += '[';
    bool first = true;
    for (const double value : values) {
        if (!first) {
            out += ", ";
        }
        first = false;
        Core::json::appendReal(out, value);
    }
    out += ']';
}

// Whether `nearest` whole steps end within a billionth of a step of `seconds`.
bool landsOn(double seconds, double nearest, double step)
{
    // The tolerance absorbs binary rounding. 0.3 / 0.1 comes out just below 3, and 3 * 0.1 misses
    // 0.3 by about 6e-17, far within 1e-10, so this counts as three whole steps and not as two and
    // a remainder.
    return std::abs(seconds - nearest * step) <= 1e-9 * step;
}

} // namespace

std::shared_ptr<kvoBullet::BulletBackend> makePhysicsBackend(const CommandLine& commandLine)
{
    auto backend = std::make_shared<kvoBullet::BulletBackend>();
    if (commandLine.maxOverlappingPairs) {
        backend->setMaxOverlappingPairs(*commandLine.maxOverlappingPairs);
    }
    return backend;
}

KeyedBodies bodiesByKey(const kvoSDK::Assembly& root)
{
    KeyedBodies bodies;
    for (auto& [key, body] : root.getKeyed<kvo::RigidBody>()) {
        bodies.emplace_back(std::move(key), body);
    }
    return bodies;
}

KeyedJoints jointsByKey(const kvoSDK::Assembly& root)
{
    KeyedJoints joints;
    for (auto& [key, constraint] : root.getKeyed<kvo::Constraint>()) {
        // Only constraints with one degree of freedom have an angle and a speed to print; the
        // others are dropped here.
        if (const auto* joint = dynamic_cast<const kvo::Constraint1DOF*>(constraint)) {
            joints.emplace_back(std::move(key), joint);
        }
    }
    return joints;
}

// The line ends in a newline and holds one complete object, so a reader can take the output line
// by line. Rotations are written with w last. With no bodies or joints the inner objects stay
// empty but present.
std::string frameLine(double time, const KeyedBodies& bodies, const KeyedJoints& joints)
{
    std::string out = "{\"time\": ";
    Core::json::appendReal(out, time);
    out += ", \"bodies\": {";
    bool first = true;
    for (const auto& [key, body] : bodies) {
        if (!first) {
            out += ", ";
        }
        first = false;
        Core::json::appendString(out, key);
        const kvo::Vec3 p = body->getFrame()->getTranslate();
        const kvo::Quat q = body->getFrame()->getRotate();
        const kvo::Vec3& v = body->getVelocity();
        const kvo::Vec3& w = body->getAngularVelocity();
        out += ": {\"position\": ";
        appendNumbers(out, {p.x, p.y, p.z});
        out += ", \"rotation\": ";
        appendNumbers(out, {q.x, q.y, q.z, q.w});
        out += ", \"velocity\": ";
        appendNumbers(out, {v.x, v.y, v.z});
        out += ", \"angular_velocity\": ";
        appendNumbers(out, {w.x, w.y, w.z});
        out += '}';
    }
    out += "}, \"joints\": {";
    first = true;
    for (const auto& [key, joint] : joints) {
        if (!first) {
            out += ", ";
        }
        first = false;
        Core::json::appendString(out, key);
        out += ": {\"angle\": ";
        Core::json::appendReal(out, joint->getAngle());
        out += ", \"speed\": ";
        Core::json::appendReal(out, joint->getCurrentSpeed());
        out += '}';
    }
    out += "}}\n";
    return out;
}

// For 1 second in steps of 0.3 the quotient is 3.33, three steps do not land on the end, and the
// plan is 3 whole steps and a last one of about 0.1. The conversion to an integer relies on the
// quotient having been bounded beforehand.
StepPlan planSteps(double seconds, double step)
{
    const double steps = seconds / step;
    const double nearest = std::round(steps);
    if (landsOn(seconds, nearest, step)) {
        return {static_cast<std::uint64_t>(nearest), 0.0};
    }
    const double whole = std::floor(steps);
    return {static_cast<std::uint64_t>(whole), seconds - whole * step};
}

// The added 1 is the shortened last step: 1 second in steps of 0.3 gives 4. The result stays a
// double so that a huge quotient can still be compared with a limit.
double plannedStepCount(double seconds, double step)
{
    const double steps = seconds / step;
    const double nearest = std::round(steps);
    return landsOn(seconds, nearest, step) ? nearest : std::floor(steps) + 1.0;
}

// Returns false as soon as `write` does, without stepping further. `every` must be at least 1.
bool runSimulation(kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root, double seconds,
                   std::size_t every, const std::function<bool(const std::string&)>& write)
{
    const auto bodies = bodiesByKey(root);
    const auto joints = jointsByKey(root);
    const double step = simulation.getTimeStep();
    const StepPlan plan = planSteps(seconds, step);
    // The start is written before a step is made; for 0 seconds it is the only line.
    if (!write(frameLine(0.0, bodies, joints))) {
        return false;
    }
    for (std::uint64_t count = 1; count <= plan.whole; ++count) {
        simulation.stepForward();
        // The last whole step is the end only if no shortened one follows. It is written even when
        // `every` would skip it, and with `seconds` itself as its time. With 1 second, steps of
        // 0.3 and `every` 2, the frames are at 0, 0.6 and 1.
        const bool end = count == plan.whole && plan.last == 0.0;
        if ((count % every == 0 || end) &&
            !write(frameLine(end ? seconds : static_cast<double>(count) * step, bodies, joints))) {
            return false;
        }
    }
    if (plan.last > 0.0) {
        // The shortened step applies to this one call; the regular step is restored before the
        // write, so the simulation keeps it whatever `write` returns.
        simulation.setTimeStep(plan.last);
        simulation.stepForward();
        simulation.setTimeStep(step);
        return write(frameLine(seconds, bodies, joints));
    }
    return true;
}

} // namespace velmora::cli
