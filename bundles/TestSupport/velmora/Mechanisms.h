#pragma once

// Model text of generated mechanisms, for tests and benchmarks of Snap: the members of a
// Physics3D.System, each line starting with `indent`, whose charges name the connectors by
// `path` (the system's own path followed by a dot, or nothing in a top-level system). Every
// connector's main axis is z, so every hinge turns about z.

#include <cstddef>
#include <string>

namespace velmora::Testing {

// A chain of `bodies` rigid bodies <name>0, <name>1, ...: the first placed by the model, each
// further one hinged to the one before; each body has a connector p at its origin and n at
// (1, 0, 0), each hinge joins the previous body's n to the next body's p. With `initialAngles`
// every hinge sets its angle (0.1 to 0.7, in turn), else every angle is left free.
inline std::string hingedChain(std::size_t bodies, bool initialAngles, const std::string& name,
                               const std::string& indent, const std::string& path)
{
    std::string text;
    for (std::size_t i = 0; i < bodies; ++i) {
        const auto body = name + std::to_string(i);
        text += indent + body + " is Physics3D.Bodies.RigidBody:\n";
        if (i == 0) {
            text += indent + "    kinematics.local_transform.position: "
                             "Math.Vec3.from_xyz(0, 0, 0.5)\n";
        }
        text += indent + "    p is Physics3D.Charges.MateConnector\n" + indent +
                "    n is Physics3D.Charges.MateConnector:\n" + indent +
                "        position: Math.Vec3.from_xyz(1, 0, 0)\n";
    }
    for (std::size_t i = 1; i < bodies; ++i) {
        text += indent + name + "j" + std::to_string(i) + " is Physics3D.Interactions.Hinge:\n" +
                indent + "    charges: [" + path + name + std::to_string(i - 1) + ".n, " + path +
                name + std::to_string(i) + ".p]\n";
        if (initialAngles) {
            text += indent + "    initial_angle: 0." + std::to_string(1 + i % 7) + "\n";
        }
    }
    return text;
}

// A rotational range for each hinge of hingedChain(bodies, ..., name, indent, path), on the
// hinge's own connectors: <name>r1, <name>r2, ..., each from -1.5 to 1.5.
inline std::string hingedChainRanges(std::size_t bodies, const std::string& name,
                                     const std::string& indent, const std::string& path)
{
    std::string text;
    for (std::size_t i = 1; i < bodies; ++i) {
        text += indent + name + "r" + std::to_string(i) +
                " is Physics3D.Interactions.RotationalRange:\n" + indent + "    charges: [" + path +
                name + std::to_string(i - 1) + ".n, " + path + name + std::to_string(i) + ".p]\n" +
                indent + "    start: -1.5\n" + indent + "    end: 1.5\n";
    }
    return text;
}

// `loops` closed four-bar linkages side by side on one ground body <name>g placed by the
// model: loop k has a crank <name>a<k> (with an initial angle) and a rocker <name>r<k> hinged
// to the ground, 3 apart, and a coupler <name>c<k> hinged to the crank; the hinge between
// coupler and rocker closes the loop. With `reversed` the mates come in the reverse order.
inline std::string fourBarRows(std::size_t loops, const std::string& name,
                               const std::string& indent, const std::string& path,
                               bool reversed = false)
{
    const auto connector = [&](const std::string& connectorName, double x) {
        return indent + "    " + connectorName + " is Physics3D.Charges.MateConnector:\n" + indent +
               "        position: Math.Vec3.from_xyz(" + std::to_string(x) + ", 0, 0)\n";
    };
    const auto hinge = [&](const std::string& hingeName, const std::string& first,
                           const std::string& second, const std::string& lines) {
        return indent + name + hingeName + " is Physics3D.Interactions.Hinge:\n" + indent +
               "    charges: [" + path + name + first + ", " + path + name + second + "]\n" + lines;
    };
    std::string ground = indent + name + "g is Physics3D.Bodies.RigidBody:\n" + indent +
                         "    kinematics.local_transform.position: "
                         "Math.Vec3.from_xyz(0, 0, 0.5)\n";
    std::string bodies;
    std::string mates;
    for (std::size_t k = 0; k < loops; ++k) {
        const auto K = std::to_string(k);
        ground += connector("l" + K, 10.0 * static_cast<double>(k)) +
                  connector("r" + K, 10.0 * static_cast<double>(k) + 3.0);
        for (const auto& [part, length] : {std::pair{"a", 1.0}, {"r", 2.0}, {"c", 2.5}}) {
            bodies += indent + name + part + K + " is Physics3D.Bodies.RigidBody:\n" + indent +
                      "    p is Physics3D.Charges.MateConnector\n" + connector("n", length);
        }
        const std::string crankAngle =
            indent + "    initial_angle: 0." + std::to_string(2 + k % 5) + "\n";
        const std::string loopMates[] = {hinge("h1" + K, "g.l" + K, "a" + K + ".p", crankAngle),
                                         hinge("h2" + K, "g.r" + K, "r" + K + ".p", ""),
                                         hinge("h3" + K, "a" + K + ".n", "c" + K + ".p", ""),
                                         hinge("h4" + K, "c" + K + ".n", "r" + K + ".n", "")};
        mates = reversed ? loopMates[3] + loopMates[2] + loopMates[1] + loopMates[0] + mates
                         : mates + loopMates[0] + loopMates[1] + loopMates[2] + loopMates[3];
    }
    return ground + bodies + mates;
}

} // namespace velmora::Testing
