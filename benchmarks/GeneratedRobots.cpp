/*
 * Writes a URDF document as one string, link by link, each joint following its child link, so that
 * both links a joint names are already in the text.
 */
#include "GeneratedRobots.h"

namespace velmora::benchmarks {

std::string revoluteChain(std::size_t links)
{
    std::string text = "<?xml version=\"1.0\"?>\n<robot name=\"chain\">\n";
    for (std::size_t i = 0; i < links; ++i) {
        const auto name = "l" + std::to_string(i);
        // Box and cylinder are 0.2 long and centred at z = 0.1, so each link spans 0 to 0.2, where
        // the next joint's origin sits.
        text += "  <link name=\"" + name +
                "\">\n"
                "    <inertial><origin xyz=\"0 0 0.1\" rpy=\"0 0 0\"/><mass value=\"1.5\"/>"
                "<inertia ixx=\"0.01\" ixy=\"0\" ixz=\"0\" iyy=\"0.01\" iyz=\"0\" izz=\"0.02\"/>"
                "</inertial>\n"
                "    <visual><origin xyz=\"0 0 0.1\" rpy=\"0 0 0\"/><geometry>"
                "<box size=\"0.1 0.1 0.2\"/></geometry></visual>\n"
                "    <collision><origin xyz=\"0 0 0.1\" rpy=\"0 0 0\"/><geometry>"
                "<cylinder radius=\"0.05\" length=\"0.2\"/></geometry></collision>\n"
                "  </link>\n";
        // The first link is the root and has no parent, so 3 links give only j1 and j2.
        if (i > 0) {
            text += "  <joint name=\"j" + std::to_string(i) +
                    "\" type=\"revolute\"><parent link=\"l" + std::to_string(i - 1) +
                    "\"/><child link=\"" + name +
                    "\"/><origin xyz=\"0 0 0.2\" rpy=\"0 0 0.3\"/><axis xyz=\"0 1 0\"/>"
                    "<limit lower=\"-2\" upper=\"2\" effort=\"50\" velocity=\"1\"/></joint>\n";
        }
    }
    return text + "</robot>\n";
}

} // namespace velmora::benchmarks
