// Joint mapping, kinematic groups and locks: what URDF joints write into the robot and link
// declarations, from URDF text and from hand-built urdfdom objects for what text cannot reach.

#include "UrdfPluginImpl.h"
#include "UrdfScene.h"
#include "UrdfTestSupport.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/LogCapture.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using test::one;
using test::zero;

// In an axis or a normal, a number that differs from zero only by its sign reads as zero: a
// rotated vector compares by value.
std::string withoutNegativeZeros(const std::string& text)
{
    // The lookahead makes the match cover the whole number. -0.0000000000 loses its sign, while
    // -0.0000000001 keeps it: the zeros before the 1 are followed by a digit wherever the match
    // tries to stop, so a tiny but real negative component still shows up as a difference.
    static const std::regex negativeZero("-(0\\.0+)(?![0-9])");
    return std::regex_replace(text, negativeZero, "$1");
}

// Each member of the declaration as the printer writes it, without the final line break.
std::vector<std::string> memberTexts(const ModelDeclPtr& declaration)
{
    // The texts keep the order of getMembers, and the tests compare whole vectors, so a member
    // that is added, missing or moved fails a case just as a wrong value does.
    std::vector<std::string> texts;
    for (const auto& member : declaration->getMembers()) {
        auto text = test::printed(member);
        // Nested members, such as a lock with its bodies, print over several lines. The inner line
        // breaks stay and the trailing ones go, so an expected text has line breaks between its
        // lines but none at its end.
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        // The sign of a zero is dropped in connector directions alone. Other members keep it: a
        // joint with effort 0 is expected to print its min_effort as -0.0000000000, and
        // normalising every text would break that comparison.
        const bool direction = text.find("main_axis") != std::string::npos ||
                               text.find(".normal") != std::string::npos;
        texts.push_back(direction ? withoutNegativeZeros(text) : text);
    }
    return texts;
}

// The declarations of the document by name.
std::map<std::string, ModelDeclPtr> declarations(const DocPtr& document)
{
    // Members that are not model declarations are skipped. If two declarations shared a name, the
    // later one would replace the earlier one here, so this map cannot be used to check for
    // duplicates or for the order of declarations.
    std::map<std::string, ModelDeclPtr> byName;
    for (const auto& member : document->getMembers()) {
        const auto declaration = member->asModelDeclaration();
        if (declaration) {
            byName[declaration->getName()] = declaration;
        }
    }
    return byName;
}

// Fixes the robot's name to r, the key under which checkCase looks up the robot declaration. A
// change to the name here has to be made there as well.
std::string robotText(const std::string& body)
{
    return test::robot(body, "r");
}

// Gives the three component members in the order x, y, z, which is the order the mapping is
// expected to write them in. The prefix is used as it is, so a name that needs backquotes has to
// be passed with them.
std::vector<std::string> vec3(const std::string& prefix, const std::string& x, const std::string& y,
                              const std::string& z)
{
    return {prefix + ".x: " + x, prefix + ".y: " + y, prefix + ".z: " + z};
}

// Joins the parts in argument order without sorting or removing duplicates. This lets an expected
// list mix fixed texts with the output of helpers such as vec3 and dummyInertia while keeping the
// exact member order.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Written with ten decimals because expected values are compared as printed text, not as numbers:
// -1.0 would not match.
const std::string minusOne = "-1.0000000000";

// The mass and diagonal tensor expected for a massless link that joins a kinematic group. They are
// members of the robot declaration, prefixed with the link's name, and not of the link's own
// declaration. The link name has to be passed as printed, with its backquotes if it has any.
std::vector<std::string> dummyInertia(const std::string& link)
{
    return {link + ".inertia.mass: 0.00000000000001", link + ".inertia.tensor.e00: 0.000000000001",
            link + ".inertia.tensor.e11: 0.000000000001",
            link + ".inertia.tensor.e22: 0.000000000001"};
}

// The warning of a joint whose effort limit is 0, the joint member written as model text does.
std::string zeroEffort(const std::string& joint, const std::string& member)
{
    // The two names differ in form. The joint is named as in the URDF text, while the member is
    // the path from the using model, with backquotes and any renaming applied: joint /j.1 under
    // arm gives the member arm.`/j.1`, and a joint a renamed after a link clash gives arm.`Joint
    // a`.
    return "Joint " + joint +
           " has the effort limit 0: a motor as its actuator exerts no force or torque. Set " +
           member + ".actuator.min_effort and " + member +
           ".actuator.max_effort in the model that uses the robot to let it drive the joint";
}

// The type member that opens a connector's lines in a link. The name ends in _mc and follows the
// joint's final name, so a renamed joint base gives `Joint base_mc`, with the backquotes around
// the suffix too.
std::string connector(const std::string& name)
{
    return name + " is Physics3D.Charges.MateConnector";
}

// Mass 1 with a unit diagonal tensor. The group cases depend on whether a link has an inertial
// element, not on these amounts.
const std::string massive = "<inertial><mass value=\"1\"/>"
                            "<inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/>"
                            "</inertial>";

// Without mass the element is empty, which makes the link a candidate for a kinematic group once a
// fixed joint reaches it. The name goes into the XML unescaped, so it must not hold quotes or
// markup characters.
std::string link(const std::string& name, bool withMass = false)
{
    return "<link name=\"" + name + "\">" + (withMass ? massive : "") + "</link>\n";
}

// The inner text is pasted after the parent and child elements and carries the origin, axis and
// limit. Left empty, the joint has none of them, which is enough for the fixed and floating joints
// that use it that way.
std::string joint(const std::string& name, const std::string& type, const std::string& parent,
                  const std::string& child, const std::string& inner = "")
{
    return "<joint name=\"" + name + "\" type=\"" + type + "\"><parent link=\"" + parent +
           "\"/><child link=\"" + child + "\"/>" + inner + "</joint>\n";
}

// The robot's members and those of some links; the log lines at warning level and above.
struct JointCase {
    // Shown by SCOPED_TRACE in a failure message. The cases of a table run in one loop, so this
    // text is what tells them apart.
    const char* what;
    // The links and joints alone; robotText puts the robot element around them.
    std::string urdf;
    // The complete member list of the robot declaration in its exact order, including the closing
    // reference_body.
    std::vector<std::string> robot;
    // Links left out of this map are not compared. A link listed with an empty vector is compared,
    // and must have received nothing from any joint, as in the case of the floating and planar
    // joints.
    std::map<std::string, std::vector<std::string>> links = {};
    // Left empty, the case demands that parsing logs no warning and no error; it does not mean
    // that the log goes unchecked.
    std::vector<std::string> log = {};
};

// The URDF effort of 10 is a magnitude. It is expected to come back as the pair of bounds -10 and
// 10 listed in elbowLimits, while lower and upper pass through as the range.
const std::string elbowInner =
    "<origin xyz=\"0 0 0.5\" rpy=\"0 0 0\"/><axis xyz=\"0 0 1\"/>"
    "<limit lower=\"-1.57\" upper=\"1.57\" effort=\"10\" velocity=\"1\"/>";
// Half of pi as a yaw angle. It turns x into y and y into minus x, so a rotated direction lands on
// a coordinate axis again and can be written with zeros and ones.
const std::string quarterTurn = "1.5707963267948966";

// The members that hinge and prismatic elbows have in common; only the joint type differs. Links
// come sorted by name, so lower precedes upper, while links and charges of the joint list the
// parent first.
std::vector<std::string> elbowRobot(const std::string& type)
{
    return {"lower is lower", "upper is upper", "elbow.links: [upper, lower]",
            "elbow is Robotics.Joints." + type,
            "elbow.mate.charges: [upper.elbow_mc, lower.elbow_mc]"};
}

// Kept apart from elbowRobot because limits are optional: a continuous joint gets the two effort
// members without the range.
const std::vector<std::string> elbowLimits = {
    "elbow.range.start: -1.5700000000", "elbow.range.end: 1.5700000000",
    "elbow.actuator.min_effort: -10.0000000000", "elbow.actuator.max_effort: 10.0000000000"};

// Each expected normal is perpendicular to its main axis: axis z goes with (-1, 0, 0), axis x with
// (0, -1, 0) and axis y with (1, 0, 0). The parent's connector has both directions turned by the
// joint's origin, so with a quarter turn about z the normal (-1, 0, 0) becomes (0, -1, 0) in upper
// and stays as it was in lower. The parent also gets a position, even when it is zero, and the
// child gets none.
const std::vector<JointCase>& jointCases()
{
    // Joints are mapped in name order, not in text order: flat is logged before free although the
    // text names free first. The spin joint states lower -1 and upper 1, yet no range is expected,
    // since a continuous joint drops them. The renamed joint has effort 0 but its log holds the
    // renaming alone: the warning about zero effort comes when a model using the robot is
    // initialised, and these cases stop after parsing.
    static const std::vector<JointCase> cases = {
        {"a revolute joint: hinge, connectors, axes, range and efforts",
         link("upper") + link("lower") + joint("elbow", "revolute", "upper", "lower", elbowInner),
         concat({elbowRobot("HingeJoint"), elbowLimits, {"reference_body: upper"}}),
         {{"upper", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.position", zero, zero, "0.5000000000"),
                            vec3("elbow_mc.main_axis", zero, zero, one),
                            vec3("elbow_mc.normal", minusOne, zero, zero)})},
          {"lower", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.main_axis", zero, zero, one),
                            vec3("elbow_mc.normal", minusOne, zero, zero)})}}},
        {"the parent's axes turn with the origin, the child's do not",
         link("upper") + link("lower") +
             joint("elbow", "revolute", "upper", "lower",
                   "<origin xyz=\"0 0 0.5\" rpy=\"0 0 " + quarterTurn +
                       "\"/><axis xyz=\"0 0 1\"/>"
                       "<limit lower=\"-1.57\" upper=\"1.57\" effort=\"10\" velocity=\"1\"/>"),
         concat({elbowRobot("HingeJoint"), elbowLimits, {"reference_body: upper"}}),
         {{"upper", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.position", zero, zero, "0.5000000000"),
                            vec3("elbow_mc.main_axis", zero, zero, one),
                            vec3("elbow_mc.normal", zero, minusOne, zero)})},
          {"lower", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.main_axis", zero, zero, one),
                            vec3("elbow_mc.normal", minusOne, zero, zero)})}}},
        {"a prismatic joint along x",
         link("upper") + link("lower") +
             joint("elbow", "prismatic", "upper", "lower",
                   "<axis xyz=\"1 0 0\"/>"
                   "<limit lower=\"-1.57\" upper=\"1.57\" effort=\"10\" velocity=\"1\"/>"),
         concat({elbowRobot("PrismaticJoint"), elbowLimits, {"reference_body: upper"}}),
         {{"upper", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.position", zero, zero, zero),
                            vec3("elbow_mc.main_axis", one, zero, zero),
                            vec3("elbow_mc.normal", zero, minusOne, zero)})},
          {"lower", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.main_axis", one, zero, zero),
                            vec3("elbow_mc.normal", zero, minusOne, zero)})}}},
        {"a continuous joint keeps its efforts but gets no range, with limits or without",
         link("upper") + link("lower") + link("wheel") +
             joint("elbow", "continuous", "upper", "lower",
                   "<axis xyz=\"0 1 0\"/><limit effort=\"10\" velocity=\"1\"/>") +
             joint("spin", "continuous", "upper", "wheel",
                   "<axis xyz=\"0 1 0\"/><limit lower=\"-1\" upper=\"1\" effort=\"2\" "
                   "velocity=\"1\"/>"),
         {"lower is lower", "upper is upper", "wheel is wheel", "elbow.links: [upper, lower]",
          "elbow is Robotics.Joints.HingeJoint",
          "elbow.mate.charges: [upper.elbow_mc, lower.elbow_mc]",
          "elbow.actuator.min_effort: -10.0000000000", "elbow.actuator.max_effort: 10.0000000000",
          "spin.links: [upper, wheel]", "spin is Robotics.Joints.HingeJoint",
          "spin.mate.charges: [upper.spin_mc, wheel.spin_mc]",
          "spin.actuator.min_effort: -2.0000000000", "spin.actuator.max_effort: 2.0000000000",
          "reference_body: upper"},
         {{"lower", concat({{connector("elbow_mc")},
                            vec3("elbow_mc.main_axis", zero, one, zero),
                            vec3("elbow_mc.normal", one, zero, zero)})}}},
        {"floating and planar joints are skipped and logged",
         link("a") + link("b") + link("c") + joint("free", "floating", "a", "b") +
             joint("flat", "planar", "a", "c", "<axis xyz=\"0 0 1\"/>"),
         {"a is a", "b is b", "c is c", "reference_body: a"},
         {{"a", {}}, {"b", {}}, {"c", {}}},
         {"Skipping unsupported joint type PlanarJoint for joint flat",
          "Skipping unsupported joint type FloatingJoint for joint free"}},
        {"a joint named like a link is renamed",
         link("base") + link("tip") +
             joint("base", "revolute", "base", "tip",
                   "<axis xyz=\"0 0 1\"/><limit lower=\"0\" upper=\"1\" effort=\"0\" "
                   "velocity=\"1\"/>"),
         {"base is base", "tip is tip", "`Joint base`.links: [base, tip]",
          "`Joint base` is Robotics.Joints.HingeJoint",
          "`Joint base`.mate.charges: [base.`Joint base_mc`, tip.`Joint base_mc`]",
          "`Joint base`.range.start: 0.0000000000", "`Joint base`.range.end: 1.0000000000",
          "`Joint base`.actuator.min_effort: -0.0000000000",
          "`Joint base`.actuator.max_effort: 0.0000000000", "reference_body: base"},
         {{"tip", concat({{connector("`Joint base_mc`")},
                          vec3("`Joint base_mc`.main_axis", zero, zero, one),
                          vec3("`Joint base_mc`.normal", minusOne, zero, zero)})}},
         {"Joint name base has same name as link -> renaming to `Joint base`"}},
    };
    return cases;
}

// The offset shows up as the position of the parent's connector, 0.2 along z. Having no rotation,
// it leads to no main_axis or normal on either connector of this fixed joint.
const std::string fixedOrigin = "<origin xyz=\"0 0 0.2\" rpy=\"0 0 0\"/>";

// A group collects links joined by fixed joints around one root, and ends at movable joints and at
// further massive links. Its lock name is the link names joined with underscores in the order of
// collection, which is also the order of its bodies. The root comes first and gets no dummy
// inertia if it has mass; a massless root, as in the group of a and b, gets one too.
const std::vector<JointCase>& groupCases()
{
    // In the chain a, b, m, z with mass on m alone, m is the root although a comes first by name
    // and is the robot's root link. From m the child z is collected first, then the parent b and
    // from there a, giving m_z_b_a. The dummy inertias follow the same order, z, b, a, while
    // reference_body remains a. With x and y as roots, the lock of x is written first even though
    // y is the robot's root link.
    static const std::vector<JointCase> cases = {
        {"a massless chain on fixed joints locks to its massive root, children in order",
         link("base", true) + link("plate") + link("camera") +
             joint("mount", "fixed", "base", "plate", fixedOrigin) +
             joint("lens", "fixed", "plate", "camera"),
         concat({{"base is base", "camera is camera", "plate is plate",
                  "mount.links: [base, plate]", "mount is Robotics.Joints.FixedJoint",
                  "mount.mate.charges: [base.mount_mc, plate.mount_mc]",
                  "lens.links: [plate, camera]", "lens is Robotics.Joints.FixedJoint",
                  "lens.mate.charges: [plate.lens_mc, camera.lens_mc]"},
                 dummyInertia("plate"),
                 dummyInertia("camera"),
                 {"base_plate_camera_kinematic_lock is Physics.KinematicLock:\n"
                  "    bodies: [base, plate, camera]"},
                 {"reference_body: base"}}),
         {{"base", concat({{connector("mount_mc")},
                           vec3("mount_mc.position", zero, zero, "0.2000000000")})},
          {"plate", concat({{connector("mount_mc"), connector("lens_mc")},
                            vec3("lens_mc.position", zero, zero, zero)})},
          {"camera", {connector("lens_mc")}}}},
        {"two massless links form a group of their own, rooted at the first",
         link("a") + link("b") + joint("ab", "fixed", "a", "b"),
         concat({{"a is a", "b is b", "ab.links: [a, b]", "ab is Robotics.Joints.FixedJoint",
                  "ab.mate.charges: [a.ab_mc, b.ab_mc]"},
                 dummyInertia("a"),
                 dummyInertia("b"),
                 {"a_b_kinematic_lock is Physics.KinematicLock:\n    bodies: [a, b]"},
                 {"reference_body: a"}})},
        {"massive roots are tried first; the parent comes after the children",
         link("a") + link("b") + link("m", true) + link("z") + joint("j1", "fixed", "a", "b") +
             joint("j2", "fixed", "b", "m") + joint("j3", "fixed", "m", "z"),
         concat({{"a is a", "b is b", "m is m", "z is z", "j1.links: [a, b]",
                  "j1 is Robotics.Joints.FixedJoint", "j1.mate.charges: [a.j1_mc, b.j1_mc]",
                  "j2.links: [b, m]", "j2 is Robotics.Joints.FixedJoint",
                  "j2.mate.charges: [b.j2_mc, m.j2_mc]", "j3.links: [m, z]",
                  "j3 is Robotics.Joints.FixedJoint", "j3.mate.charges: [m.j3_mc, z.j3_mc]"},
                 dummyInertia("z"),
                 dummyInertia("b"),
                 dummyInertia("a"),
                 {"m_z_b_a_kinematic_lock is Physics.KinematicLock:\n    bodies: [m, z, b, a]"},
                 {"reference_body: a"}})},
        {"movable joints form no group; two massive links on a fixed joint neither",
         link("a", true) + link("b", true) + link("c") + joint("ab", "fixed", "a", "b") +
             joint("bc", "revolute", "b", "c",
                   "<axis xyz=\"0 0 1\"/><limit lower=\"0\" upper=\"1\" effort=\"1\" "
                   "velocity=\"1\"/>"),
         {"a is a", "b is b", "c is c", "ab.links: [a, b]", "ab is Robotics.Joints.FixedJoint",
          "ab.mate.charges: [a.ab_mc, b.ab_mc]", "bc.links: [b, c]",
          "bc is Robotics.Joints.HingeJoint", "bc.mate.charges: [b.bc_mc, c.bc_mc]",
          "bc.range.start: 0.0000000000", "bc.range.end: 1.0000000000",
          "bc.actuator.min_effort: -1.0000000000", "bc.actuator.max_effort: 1.0000000000",
          "reference_body: a"}},
        {"groups follow their roots' names",
         link("y", true) + link("y1") + link("x", true) + link("x1") +
             joint("jy", "fixed", "y", "y1") +
             joint("yx", "revolute", "y", "x",
                   "<axis xyz=\"0 0 1\"/><limit lower=\"0\" upper=\"1\" effort=\"1\" "
                   "velocity=\"1\"/>") +
             joint("jx", "fixed", "x", "x1"),
         concat({{"x is x", "x1 is x1", "y is y", "y1 is y1", "jx.links: [x, x1]",
                  "jx is Robotics.Joints.FixedJoint", "jx.mate.charges: [x.jx_mc, x1.jx_mc]",
                  "jy.links: [y, y1]", "jy is Robotics.Joints.FixedJoint",
                  "jy.mate.charges: [y.jy_mc, y1.jy_mc]", "yx.links: [y, x]",
                  "yx is Robotics.Joints.HingeJoint", "yx.mate.charges: [y.yx_mc, x.yx_mc]",
                  "yx.range.start: 0.0000000000", "yx.range.end: 1.0000000000",
                  "yx.actuator.min_effort: -1.0000000000", "yx.actuator.max_effort: 1.0000000000"},
                 dummyInertia("x1"),
                 {"x_x1_kinematic_lock is Physics.KinematicLock:\n    bodies: [x, x1]"},
                 dummyInertia("y1"),
                 {"y_y1_kinematic_lock is Physics.KinematicLock:\n    bodies: [y, y1]"},
                 {"reference_body: y"}})},
        {"a fixed joint with a rotation gives both connectors axes from the x axis",
         link("a", true) + link("b", true) +
             joint("ab", "fixed", "a", "b",
                   "<origin xyz=\"1 0 0\" rpy=\"0 0 " + quarterTurn + "\"/>"),
         {"a is a", "b is b", "ab.links: [a, b]", "ab is Robotics.Joints.FixedJoint",
          "ab.mate.charges: [a.ab_mc, b.ab_mc]", "reference_body: a"},
         {{"a", concat({{connector("ab_mc")},
                        vec3("ab_mc.position", one, zero, zero),
                        vec3("ab_mc.main_axis", zero, one, zero),
                        vec3("ab_mc.normal", one, zero, zero)})},
          {"b", concat({{connector("ab_mc")},
                        vec3("ab_mc.main_axis", one, zero, zero),
                        vec3("ab_mc.normal", zero, minusOne, zero)})}}},
        {"a joint name with a dot stays one name in every target",
         link("a") + link("b") +
             joint("arm.j1", "revolute", "a", "b",
                   "<origin xyz=\"0 0 1\"/><axis xyz=\"0 0 1\"/><limit lower=\"0\" "
                   "upper=\"1\" effort=\"3\" velocity=\"1\"/>"),
         {"a is a", "b is b", "`arm.j1`.links: [a, b]", "`arm.j1` is Robotics.Joints.HingeJoint",
          "`arm.j1`.mate.charges: [a.`arm.j1_mc`, b.`arm.j1_mc`]",
          "`arm.j1`.range.start: 0.0000000000", "`arm.j1`.range.end: 1.0000000000",
          "`arm.j1`.actuator.min_effort: -3.0000000000",
          "`arm.j1`.actuator.max_effort: 3.0000000000", "reference_body: a"},
         {{"a", concat({{connector("`arm.j1_mc`")},
                        vec3("`arm.j1_mc`.position", zero, zero, one),
                        vec3("`arm.j1_mc`.main_axis", zero, zero, one),
                        vec3("`arm.j1_mc`.normal", minusOne, zero, zero)})},
          {"b", concat({{connector("`arm.j1_mc`")},
                        vec3("`arm.j1_mc`.main_axis", zero, zero, one),
                        vec3("`arm.j1_mc`.normal", minusOne, zero, zero)})}}},
        {"links with dots keep them in every member and lock",
         link("c.x") + link("x") + link("link_1.001", true) + joint("j.1", "fixed", "c.x", "x") +
             joint("j.2", "fixed", "link_1.001", "c.x"),
         concat({{"`c.x` is `c.x`", "`link_1.001` is `link_1.001`", "x is x",
                  "`j.1`.links: [`c.x`, x]", "`j.1` is Robotics.Joints.FixedJoint",
                  "`j.1`.mate.charges: [`c.x`.`j.1_mc`, x.`j.1_mc`]",
                  "`j.2`.links: [`link_1.001`, `c.x`]", "`j.2` is Robotics.Joints.FixedJoint",
                  "`j.2`.mate.charges: [`link_1.001`.`j.2_mc`, `c.x`.`j.2_mc`]"},
                 dummyInertia("`c.x`"),
                 dummyInertia("x"),
                 {"`link_1.001_c.x_x_kinematic_lock` is Physics.KinematicLock:\n"
                  "    bodies: [`link_1.001`, `c.x`, x]"},
                 {"reference_body: `link_1.001`"}}),
         {{"c.x", concat({{connector("`j.1_mc`")},
                          vec3("`j.1_mc`.position", zero, zero, zero),
                          {connector("`j.2_mc`")}})}}},
    };
    return cases;
}

// The members a link declaration gets from its joints, without those of its own link element.
std::vector<std::string> jointMembers(const ModelDeclPtr& link)
{
    // The cases with massive links would otherwise have to repeat the kinematics and inertia
    // members of the inertial element. A search with rfind from position 0 tests for a prefix, so
    // a connector whose name merely contains such a word is kept. Collision geometry is not
    // filtered, so a link compared this way should have none.
    std::vector<std::string> texts;
    for (const auto& text : memberTexts(link)) {
        if (text.rfind("kinematics.", 0) != 0 && text.rfind("inertia.", 0) != 0) {
            texts.push_back(text);
        }
    }
    return texts;
}

// Lines below warning level are dropped, so informational logging can change without touching the
// cases. The rest keep their order, which the comparisons check as well.
std::vector<std::string> warningsAndErrors(const log::LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const auto& line : capture.lines()) {
        if (line.level >= spdlog::level::warn) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// Parses one case and compares the robot, the listed links and the log. The plugin object, the
// reporter and the capture are new for each case, so links or log lines of one case cannot reach
// the next.
void checkCase(const JointCase& test)
{
    SCOPED_TRACE(test.what);
    UrdfPluginImpl impl;
    ErrorReporter reporter;
    // Has to exist before parse runs, since the messages to be compared are logged during that
    // call.
    const log::LogCapture capture;
    const auto document = test::unboundAtExit(impl.parse(robotText(test.urdf), nullptr, reporter));
    // A fatal assertion leaves this function but not the loop of the calling test, so the
    // remaining cases still run. It also keeps a null document from being dereferenced below.
    ASSERT_TRUE(document);
    EXPECT_TRUE(reporter.getErrors().empty());
    auto byName = declarations(document);
    // The lookup with at throws if the robot's declaration is missing, which fails the test
    // instead of comparing against an empty entry that operator[] would create.
    EXPECT_EQ(memberTexts(byName.at("r")), test.robot);
    for (const auto& [name, members] : test.links) {
        SCOPED_TRACE(name);
        EXPECT_EQ(jointMembers(byName.at(name)), members);
    }
    EXPECT_EQ(warningsAndErrors(capture), test.log);
}

// Covers the mapping of single joints. Links in this table have no mass, and its joints are
// movable or of unsupported types, so no kinematic group and no dummy inertia is expected anywhere
// in it.
TEST(UrdfJointMapping, JointsBecomeMembersConnectorsAndLimits)
{
    for (const auto& test : jointCases()) {
        checkCase(test);
    }
}

// Covers fixed joints and the groups they form, with joints that form none as counterexamples. It
// shares checkCase with the table of movable joints, so the same exact order and an empty log are
// required.
TEST(UrdfJointMapping, FixedJointsLockMasslessLinks)
{
    for (const auto& test : groupCases()) {
        checkCase(test);
    }
}

// A joint whose effort limit is 0 keeps its bounds of 0. Once the model that uses the robot is
// initialised, each such joint whose actuator bounds it left both 0 is named once in a warning
// that says how to set them, the members written from that model; a joint that writes no
// actuator bounds, or whose bounds the model set, is not.
TEST(UrdfJointMapping, AZeroEffortLimitLeftByTheModelWarnsOncePerJoint)
{
    // The effort stays text so that forms such as -0 and 1e-12 reach the URDF parser as written;
    // passing a double would leave their spelling to the conversion.
    const auto limited = [](const std::string& effort) {
        return "<axis xyz=\"0 0 1\"/><limit lower=\"-1\" upper=\"1\" effort=\"" + effort +
               "\" velocity=\"1\"/>";
    };
    // The scene text is the body of the model Scene, hence its indentation by four spaces. An
    // unindented line in it ends that body and opens another top-level model, which is how the
    // cases declare Cell and Strong.
    struct Case {
        const char* what;
        std::string joints;
        std::string scene;
        std::vector<std::string> log;
    };
    const std::string arm = "    arm is Robots.Arm\n";
    // The warning depends on the bounds as written and on who set them. An effort of 1e-12 prints
    // as zero with ten decimals and warns, while 0.01 does not. Bounds the using model sets to 0
    // itself stay silent, and one bound set to 1000 is enough to silence the joint. Two robots in
    // one model give two lines, arm.j and left.j, but a robot declared once inside Cell gives one
    // line even though Cell is used twice.
    const std::vector<Case> cases = {
        {"revolute",
         joint("j", "revolute", "a", "b", limited("0")),
         arm,
         {zeroEffort("j", "arm.j")}},
        {"continuous",
         joint("j", "continuous", "a", "b", limited("0")),
         arm,
         {zeroEffort("j", "arm.j")}},
        {"prismatic",
         joint("j", "prismatic", "a", "b", limited("0")),
         arm,
         {zeroEffort("j", "arm.j")}},
        {"negative zero",
         joint("j", "revolute", "a", "b", limited("-0")),
         arm,
         {zeroEffort("j", "arm.j")}},
        {"below what is written",
         joint("j", "revolute", "a", "b", limited("1e-12")),
         arm,
         {zeroEffort("j", "arm.j")}},
        {"a name to backquote",
         joint("/j.1", "revolute", "a", "b", limited("0")),
         arm,
         {zeroEffort("/j.1", "arm.`/j.1`")}},
        {"a joint named like a link",
         joint("a", "revolute", "a", "b", limited("0")),
         arm,
         {"Joint name a has same name as link -> renaming to `Joint a`",
          zeroEffort("a", "arm.`Joint a`")}},
        {"each joint once",
         link("c", true) + link("d", true) + joint("j1", "revolute", "a", "b", limited("0")) +
             joint("j2", "revolute", "b", "c", limited("0")) +
             joint("j3", "revolute", "c", "d", limited("2")),
         arm,
         {zeroEffort("j1", "arm.j1"), zeroEffort("j2", "arm.j2")}},
        {"each robot that uses it",
         joint("j", "revolute", "a", "b", limited("0")),
         arm + "    left is Robots.Arm\n",
         {zeroEffort("j", "arm.j"), zeroEffort("j", "left.j")}},
        {"one member in two copies of a model",
         joint("j", "revolute", "a", "b", limited("0")),
         "    left is Cell\n    right is Cell\nCell is Physics3D.System:\n" + arm,
         {zeroEffort("j", "arm.j")}},
        {"the bounds set by the model",
         joint("j", "revolute", "a", "b", limited("0")),
         arm + "    arm.j.actuator.min_effort: -50\n    arm.j.actuator.max_effort: 50\n",
         {}},
        {"one bound set by the model",
         joint("j", "revolute", "a", "b", limited("0")),
         arm + "    arm.j.actuator.max_effort: 1000\n",
         {}},
        {"the bounds set by a model of the robot",
         joint("j", "revolute", "a", "b", limited("0")),
         "    arm is Strong\nStrong is Robots.Arm:\n    j.actuator.min_effort: -5\n"
         "    j.actuator.max_effort: 5\n",
         {}},
        {"the bounds set to 0 by the model",
         joint("j", "revolute", "a", "b", limited("1")),
         arm + "    arm.j.actuator.min_effort: 0\n    arm.j.actuator.max_effort: 0\n",
         {}},
        {"an effort", joint("j", "revolute", "a", "b", limited("0.01")), arm, {}},
        {"a fixed joint writes no bounds", joint("j", "fixed", "a", "b", limited("0")), arm, {}},
        {"no limits", joint("j", "continuous", "a", "b", "<axis xyz=\"0 0 1\"/>"), arm, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        test::TestDirectory directory;
        // Both links have mass, so the fixed joint case does not bring in a kinematic lock or
        // dummy inertias. The robot has to be a file here, because the scene reaches it through an
        // import.
        const auto urdf =
            directory.write("r.urdf", robotText(link("a", true) + link("b", true) + test.joints));
        test::UrdfScene scene;
        // Created after the scene and before loadText, so that it holds what is logged while the
        // text is loaded and initialised.
        const log::LogCapture capture(spdlog::level::warn);
        // The last line is unindented and therefore a declaration of its own, whichever model the
        // case's text ended in. Cases can open further models without having to close them.
        EXPECT_TRUE(scene.loadText("import \"" + urdf.string() +
                                   "\" as Robots.Arm\nScene is Physics3D.System:\n" + test.scene +
                                   "Loaded is Scene\n"));
        // A zero effort limit is reported in the log alone: the model must still load without
        // errors.
        EXPECT_EQ(scene.errors(), std::vector<std::string>{});
        EXPECT_EQ(warningsAndErrors(capture), test.log);
    }
}

// Checks one small robot completely, with nothing filtered out. The tables skip the members a link
// gets from its own inertial element, so their values and their place before the connectors are
// pinned here.
TEST(UrdfJointMapping, TheWorkedExampleMemberForMember)
{
    const std::string urdf = test::robot(
        "<link name=\"base\"><inertial><origin xyz=\"0 0 0.1\" rpy=\"0 0 0\"/><mass value=\"2\"/>"
        "<inertia ixx=\"0.1\" ixy=\"0\" ixz=\"0\" iyy=\"0.2\" iyz=\"0\" izz=\"0.3\"/></inertial>"
        "<collision><origin xyz=\"0 0 0\" rpy=\"0 0 0\"/><geometry><box size=\"1 1 0.2\"/>"
        "</geometry></collision></link>\n"
        "<link name=\"tip\"/>\n" +
            joint("j1", "fixed", "base", "tip", "<origin xyz=\"0 0 0.5\" rpy=\"0 0 0\"/>"),
        "arm2");
    UrdfPluginImpl impl;
    ErrorReporter reporter;
    const auto document = test::unboundAtExit(impl.parse(urdf, nullptr, reporter));
    ASSERT_TRUE(document);
    // Fatal, because the three members are accessed by index next. The order is part of what is
    // tested: the robot first, then its links.
    ASSERT_EQ(document->getMembers().size(), 3u);
    const auto robot = document->getMembers()[0]->asModelDeclaration();
    const auto base = document->getMembers()[1]->asModelDeclaration();
    const auto tip = document->getMembers()[2]->asModelDeclaration();
    ASSERT_TRUE(robot && base && tip);
    EXPECT_EQ(robot->getName(), "arm2");
    // The massless tip gets its dummy inertia and its place in the lock here, in the robot, while
    // base with mass 2 is the root and gets no dummy inertia.
    EXPECT_EQ(memberTexts(robot), concat({{"base is base", "tip is tip", "j1.links: [base, tip]",
                                           "j1 is Robotics.Joints.FixedJoint",
                                           "j1.mate.charges: [base.j1_mc, tip.j1_mc]"},
                                          dummyInertia("tip"),
                                          {"base_tip_kinematic_lock is Physics.KinematicLock:\n"
                                           "    bodies: [base, tip]"},
                                          {"reference_body: base"}}));
    // The members come in a fixed sequence: centre of mass, inertia, collision geometry, then the
    // connectors of joints. The six tensor values of URDF become nine members, as each
    // off-diagonal value is written twice, for instance as e01 and e10. The geometry is one
    // member, so its nested lines form a single string.
    EXPECT_EQ(memberTexts(base),
              concat({vec3("kinematics.local_cm_transform.position", zero, zero, "0.1000000000"),
                      vec3("kinematics.local_cm_transform.rotation", zero, zero, zero),
                      {"kinematics.local_cm_transform.rotation.w: 1.0000000000",
                       "inertia.mass: 2.0000000000", "inertia.tensor.e00: 0.1000000000",
                       "inertia.tensor.e11: 0.2000000000", "inertia.tensor.e22: 0.3000000000",
                       "inertia.tensor.e01: 0.0000000000", "inertia.tensor.e10: 0.0000000000",
                       "inertia.tensor.e02: 0.0000000000", "inertia.tensor.e20: 0.0000000000",
                       "inertia.tensor.e12: 0.0000000000", "inertia.tensor.e21: 0.0000000000",
                       "contact_geometry becomes Physics3D.Charges.Box:\n"
                       "    local_transform.position.x: 0.0000000000\n"
                       "    local_transform.position.y: 0.0000000000\n"
                       "    local_transform.position.z: 0.0000000000\n"
                       "    local_transform.rotation.x: 0.0000000000\n"
                       "    local_transform.rotation.y: 0.0000000000\n"
                       "    local_transform.rotation.z: 0.0000000000\n"
                       "    local_transform.rotation.w: 1.0000000000\n"
                       "    size.x: 1.0000000000\n"
                       "    size.y: 1.0000000000\n"
                       "    size.z: 0.2000000000",
                       connector("j1_mc")},
                      vec3("j1_mc.position", zero, zero, "0.5000000000")}));
    // An empty link element contributes nothing of its own. The connector from j1 is the whole
    // declaration, and it has neither position nor axes because it is on the child side of a joint
    // without rotation.
    EXPECT_EQ(memberTexts(tip), std::vector<std::string>{connector("j1_mc")});
    EXPECT_TRUE(reporter.getErrors().empty());
}

// A robot declaration, and links mapped from hand-built urdfdom links.
class HandBuilt : public ::testing::Test {
protected:
    // The document is built from the robot declaration, so m_robot has to be initialised first.
    // Members are initialised in the order of their declaration, not of this list, which makes the
    // order of the fields below matter.
    HandBuilt()
        : m_robot(ModelDeclaration::create(Token::none(), Token::identifier("r"), Token::none(), {},
                                           {}, {}, {}, {}))
        , m_document(Document::create("urdf", {m_robot}))
    {}
    // The mapped assignments hold their owning models, as a loading context would unbind them.
    ~HandBuilt() override { m_document->unbind(); }

    // Maps the link through the plugin, which adds its member to m_robot and files its declaration
    // under the name in linkDeclarations. A joint can connect to a link by name after this call; a
    // name that was not passed here, such as ghost, counts as unmapped.
    urdf::LinkSharedPtr mapLink(const std::string& name)
    {
        auto link = std::make_shared<urdf::Link>();
        link->name = name;
        m_impl.mapLink(link, m_robot, m_document);
        return link;
    }

    urdf::JointSharedPtr makeJoint(const std::string& name, int type, const std::string& parent,
                                   const std::string& child)
    {
        auto made = std::make_shared<urdf::Joint>();
        made->name = name;
        // The type field of urdf::Joint belongs to an enumeration without a name, so the parameter
        // is an int and decltype supplies the type to cast back to. UNKNOWN can be set this way.
        made->type = static_cast<decltype(made->type)>(type);
        made->parent_link_name = parent;
        made->child_link_name = child;
        // Sets a usable axis for the movable joints. Limits stay null and the origin stays at its
        // default, so a test that needs them has to fill them in on the returned joint.
        made->axis = urdf::Vector3(0, 0, 1);
        return made;
    }

    // One plugin object serves the whole test, so links mapped earlier are known when a joint is
    // mapped. Its state also builds up from one joint to the next.
    UrdfPluginImpl m_impl;
    // Must stay declared before m_document, whose initialiser reads it.
    ModelDeclPtr m_robot;
    DocPtr m_document;
};

// The plugin writes as it goes and stops at the first link it cannot find, without taking back
// what it wrote. The cases pin down how far each joint gets: an unsupported type writes nothing, a
// missing parent leaves the links member, and a missing child leaves the links member and the
// parent's connector type.
TEST_F(HandBuilt, JointsTextCannotExpressAreLoggedAndStopEarly)
{
    const auto a = mapLink("a");
    const auto b = mapLink("b");
    struct Case {
        urdf::JointSharedPtr joint;
        std::vector<std::string> robot;
        std::vector<std::string> a;
        std::string log;
    };
    // The expected members are those added by one joint, not the full lists. For joint c the robot
    // gains its links member and a gains the line for c_mc, with no position or axes, because the
    // child is looked up before these are written.
    const std::vector<Case> cases = {
        {makeJoint("u", urdf::Joint::UNKNOWN, "a", "b"),
         {},
         {},
         "Skipping unsupported joint type Unknown for joint u"},
        {makeJoint("p", urdf::Joint::REVOLUTE, "ghost", "b"),
         {"p.links: [ghost, b]"},
         {},
         "Parent link: ghost for joint: p is not mapped"},
        {makeJoint("c", urdf::Joint::REVOLUTE, "a", "ghost"),
         {"c.links: [a, ghost]"},
         {connector("c_mc")},
         "Child link: ghost for joint: c is not mapped"},
    };
    const auto before = memberTexts(m_robot);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.log);
        // The cases share one robot and one plugin, so members of earlier joints are still there.
        // Taking the lists anew before each joint lets the comparison show what that joint added
        // and that it changed nothing before it.
        const auto robotBefore = memberTexts(m_robot);
        const auto aBefore = memberTexts(m_impl.linkDeclarations().at("a"));
        const log::LogCapture capture;
        m_impl.mapJoint(test.joint, m_robot, m_document);
        // Requires exactly one line at error level, so a joint that went on after the first
        // problem and logged a second one would fail here.
        EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{test.log});
        EXPECT_EQ(memberTexts(m_robot), concat({robotBefore, test.robot}));
        EXPECT_EQ(memberTexts(m_impl.linkDeclarations().at("a")), concat({aBefore, test.a}));
    }
    // Read before the loop: mapping the two links gives the robot these members and nothing else,
    // which is the base the cases add to.
    EXPECT_EQ(before, (std::vector<std::string>{"a is a", "b is b"}));
    // Two of the joints name b as their child, yet it received nothing: both stop before the
    // child's side is written.
    EXPECT_TRUE(memberTexts(m_impl.linkDeclarations().at("b")).empty());
}

// With 100000 links, a collection that called itself once per link would risk running out of
// stack. The chain is built from objects and handed to collectKinematicGroup directly, so neither
// parsing nor the rest of the mapping takes part.
TEST_F(HandBuilt, ALongChainOfFixedLinksNeedsNoDeepStack)
{
    constexpr std::size_t count = 100000;
    std::vector<urdf::LinkSharedPtr> links;
    links.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto link = std::make_shared<urdf::Link>();
        link->name = "l" + std::to_string(i);
        if (!links.empty()) {
            // The first link has no predecessor and therefore no joint, so joints start at j1,
            // which connects l0 to l1, and there is one joint fewer than links.
            auto fixed = makeJoint("j" + std::to_string(i), urdf::Joint::FIXED, links.back()->name,
                                   link->name);
            // The link is tied to its predecessor in both directions, as urdfdom does after
            // parsing, because a group can be followed to the children as well as to the parent.
            link->parent_joint = fixed;
            link->setParent(links.back());
            links.back()->child_joints.push_back(fixed);
            links.back()->child_links.push_back(link);
        }
        links.push_back(std::move(link));
    }
    // Gives mass to the first link alone. It can then serve as a massive root, and no other link
    // ends the group as a second massive one.
    links.front()->inertial = std::make_shared<urdf::Inertial>();
    // The starting link is passed both as the link to visit and as the root of the group.
    m_impl.collectKinematicGroup(links.front(), links.front());
    // The root has no entry among its own members, so 100000 links give 99999 entries. The map
    // from link to root does include the root, hence the full count in the next check.
    EXPECT_EQ(m_impl.kinematicGroups().size(), count - 1);
    EXPECT_EQ(m_impl.kinematicGroupRoot().size(), count);
    EXPECT_EQ(m_impl.kinematicGroupRoot().at(links.back()), links.front());
    // The far end of the chain is the last entry, in keeping with a collection that moves outwards
    // from the root.
    EXPECT_EQ(m_impl.kinematicGroups().rbegin()->second, links.back());
    // Each link owns its children: releasing the chain from its root would recurse as deep.
    for (const auto& link : links) {
        // The vector still holds a reference to each link, so clearing the lists destroys no link
        // here. When the vector goes, the links are released one after another instead of through
        // one another.
        link->child_links.clear();
    }
}

// Each component of 1.7e308 is still a finite double, close to the largest one, so the text itself
// can be read. Turning the axis by the origin's roll, pitch and yaw adds up products of such
// components, which exceeds the range of a double.
TEST(UrdfJointMapping, AnAxisThatOverflowsTheRotationIsRejected)
{
    UrdfPluginImpl impl;
    ErrorReporter reporter;
    const auto document = test::unboundAtExit(
        impl.parse(robotText(link("a") + link("b") +
                             joint("j", "revolute", "a", "b",
                                   "<origin xyz=\"0 0 0\" rpy=\"0.3 0.4 0.5\"/>"
                                   "<axis xyz=\"1.7e308 1.7e308 1.7e308\"/>"
                                   "<limit lower=\"0\" upper=\"1\" effort=\"1\" velocity=\"1\"/>")),
                   nullptr, reporter));
    // A direction that is not finite fails the whole parse: there is no document with the joint
    // left out, and the caller learns the reason from the reporter.
    EXPECT_FALSE(document);
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    EXPECT_EQ(reporter.getErrors()[0]->getErrorCode(), 10024u);
    // The error's parameter has to name the joint, so that a user can find the faulty axis in a
    // large robot. The check looks for a part of the text and leaves the remaining wording free.
    const auto error = std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors()[0]);
    ASSERT_TRUE(error);
    EXPECT_NE(error->getParameter().find("joint j"), std::string::npos) << error->getParameter();
    // Links are mapped before the joint fails, so this checks that a failed parse leaves no link
    // declarations behind in the plugin object.
    EXPECT_TRUE(impl.linkDeclarations().empty());
}

} // namespace
} // namespace velmora::Plugins::Urdf
