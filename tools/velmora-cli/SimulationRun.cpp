#include "SimulationRun.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

namespace velmora::cli {

namespace {

// The bodies and the one-degree-of-freedom joints of an assembly and its sub-assemblies, into
// the lists given.
void collect(const kvoSDK::Assembly& assembly, const std::string& prefix, KeyedBodies* bodies,
             KeyedJoints* joints)
{
    for (const auto& child : assembly.getAssemblies()) {
        collect(*child, prefix + child->getName().str() + ".", bodies, joints);
    }
    if (bodies) {
        for (const auto& body : assembly.getRigidBodies()) {
            bodies->emplace_back(prefix + body->getName().str(), body.get());
        }
    }
    if (joints) {
        for (const auto& constraint : assembly.getConstraints()) {
            if (const auto* joint = dynamic_cast<const kvo::Constraint1DOF*>(constraint.get())) {
                joints->emplace_back(prefix + joint->getName().str(), joint);
            }
        }
    }
}

void appendNumber(std::string& out, double value)
{
    if (std::isfinite(value)) {
        fmt::format_to(std::back_inserter(out), "{}", value);
    } else {
        out += "null";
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
        appendNumber(out, value);
    }
    out += ']';
}

// A key as a JSON string: quotes, backslashes and control characters escaped.
void appendKey(std::string& out, const std::string& key)
{
    out += '"';
    for (const char c : key) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

KeyedBodies bodiesByKey(const kvoSDK::Assembly& root)
{
    KeyedBodies bodies;
    collect(root, "", &bodies, nullptr);
    return bodies;
}

KeyedJoints jointsByKey(const kvoSDK::Assembly& root)
{
    KeyedJoints joints;
    collect(root, "", nullptr, &joints);
    return joints;
}

std::string frameLine(double time, const KeyedBodies& bodies, const KeyedJoints& joints)
{
    std::string out = "{\"time\": ";
    fmt::format_to(std::back_inserter(out), "{}", time);
    out += ", \"bodies\": {";
    bool first = true;
    for (const auto& [key, body] : bodies) {
        if (!first) {
            out += ", ";
        }
        first = false;
        appendKey(out, key);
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
        appendKey(out, key);
        out += ": {\"angle\": ";
        appendNumber(out, joint->getAngle());
        out += ", \"speed\": ";
        appendNumber(out, joint->getCurrentSpeed());
        out += '}';
    }
    out += "}}\n";
    return out;
}

bool runSimulation(kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root, double seconds,
                   std::size_t every, const std::function<bool(const std::string&)>& write)
{
    const auto bodies = bodiesByKey(root);
    const auto joints = jointsByKey(root);
    if (!write(frameLine(simulation.getTimeStamp(), bodies, joints))) {
        return false;
    }
    const auto steps = static_cast<std::size_t>(std::llround(seconds / simulation.getTimeStep()));
    for (std::size_t step = 1; step <= steps; ++step) {
        simulation.stepForward();
        if (step % every == 0 && !write(frameLine(simulation.getTimeStamp(), bodies, joints))) {
            return false;
        }
    }
    return true;
}

} // namespace velmora::cli
