#include "SimulationRun.h"

#include "velmora/JsonText.h"

#include <cmath>

namespace velmora::cli {

namespace {

void collect(const kvoSDK::Assembly& assembly, const std::string& prefix,
             std::vector<std::pair<std::string, const kvo::RigidBody*>>& bodies)
{
    for (const auto& child : assembly.getAssemblies()) {
        collect(*child, prefix + child->getName().str() + ".", bodies);
    }
    for (const auto& body : assembly.getRigidBodies()) {
        bodies.emplace_back(prefix + body->getName().str(), body.get());
    }
}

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

} // namespace

std::vector<std::pair<std::string, const kvo::RigidBody*>> bodiesByKey(const kvoSDK::Assembly& root)
{
    std::vector<std::pair<std::string, const kvo::RigidBody*>> bodies;
    collect(root, "", bodies);
    return bodies;
}

std::string frameLine(double time,
                      const std::vector<std::pair<std::string, const kvo::RigidBody*>>& bodies)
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
    out += "}}\n";
    return out;
}

StepPlan planSteps(double seconds, double step)
{
    const double steps = seconds / step;
    const double nearest = std::round(steps);
    if (std::abs(seconds - nearest * step) <= 1e-9 * step) {
        return {static_cast<std::uint64_t>(nearest), 0.0};
    }
    const double whole = std::floor(steps);
    return {static_cast<std::uint64_t>(whole), seconds - whole * step};
}

bool runSimulation(kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root, double seconds,
                   std::size_t every, const std::function<bool(const std::string&)>& write)
{
    const auto bodies = bodiesByKey(root);
    const double step = simulation.getTimeStep();
    const StepPlan plan = planSteps(seconds, step);
    if (!write(frameLine(0.0, bodies))) {
        return false;
    }
    for (std::uint64_t count = 1; count <= plan.whole; ++count) {
        simulation.stepForward();
        const bool end = count == plan.whole && plan.last == 0.0;
        if ((count % every == 0 || end) &&
            !write(frameLine(end ? seconds : static_cast<double>(count) * step, bodies))) {
            return false;
        }
    }
    if (plan.last > 0.0) {
        simulation.setTimeStep(plan.last);
        simulation.stepForward();
        simulation.setTimeStep(step);
        return write(frameLine(seconds, bodies));
    }
    return true;
}

} // namespace velmora::cli
