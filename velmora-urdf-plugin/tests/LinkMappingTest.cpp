/*
 * Checks the model text that comes out for the links of a URDF robot. Two tests run robot XML
 * through UrdfPluginImpl::parse, then linkLines takes one link's model out of the document, prints
 * its members and returns them line by line for comparison with a list built from placement and
 * operator+. The other two call mapLink and addDummyInertia directly on a hand-made robot model
 * and look at what these leave in the table, the document and the model. The lists are compared
 * whole, so the order of the lines counts as much as their text.
 */
#include "UrdfPluginImpl.h"
#include "UrdfTestSupport.h"

#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using namespace test;

// The printed lines of a link's model that the link mapping writes (connector members, which
// the joints add, are left out), without the model's header and without empty lines.
std::vector<std::string> linkLines(const DocPtr& document, const std::string& link)
{
    const auto model = document->findDeclaration(link, NodeType::ModelDeclaration);
    // ASSERT_TRUE needs a function that returns void, so a missing model is recorded with
    // EXPECT_TRUE and an empty list is returned below. Cases that expect no lines therefore still
    // fail when the link has no model.
    EXPECT_TRUE(model) << link;
    std::vector<std::string> lines;
    if (!model) {
        return lines;
    }
    for (const auto& member : model->asModelDeclaration()->getMembers()) {
        // Null for a member that is no variable assignment; such a member has no target to judge
        // and is kept.
        const auto assignment = member->asVarAssignment();
        // The first segment of the target alone decides: a name ending in "_mc" marks a connector
        // member.
        if (assignment && assignment->getTargetSegments()[0].text.ends_with("_mc")) {
            continue;
        }
        const auto text = printed(member);
        // One member may print several lines: "a:\n    b\n" gives "a:" and "    b". The
        // indentation is kept, which is why expected nested lines begin with `indent`. Text behind
        // the last line break would not be collected, so this relies on each printed line ending
        // in one.
        std::size_t start = 0;
        for (auto end = text.find('\n'); end != std::string::npos;
             start = end + 1, end = text.find('\n', start)) {
            // Two line breaks in a row give end == start, an empty line, which is skipped.
            if (end > start) {
                lines.push_back(text.substr(start, end - start));
            }
        }
    }
    return lines;
}

const std::string identityRotation =
    "<origin xyz=\"0 0 0\" rpy=\"0 0 0\"/>"; // written out: urdfdom's default is the same

// The seven lines of a local transform in the order they are expected: position, then the rotation
// as a quaternion x, y, z, w. `rotation` must hold at least four texts, since it is read by index
// without a check. The numbers come as text because their digits depend on the precision of the
// case.
std::vector<std::string> placement(const std::string& indent, const std::string& x,
                                   const std::string& y, const std::string& z,
                                   const std::vector<std::string>& rotation)
{
    return {indent + "local_transform.position.x: " + x,
            indent + "local_transform.position.y: " + y,
            indent + "local_transform.position.z: " + z,
            indent + "local_transform.rotation.x: " + rotation[0],
            indent + "local_transform.rotation.y: " + rotation[1],
            indent + "local_transform.rotation.z: " + rotation[2],
            indent + "local_transform.rotation.w: " + rotation[3]};
}

// Joins expected lists in reading order. A braced list cannot be an operand of +, so the callers
// spell out std::vector<std::string>{...} around their literal parts. The left list is taken by
// value and extended, the right one is left as it was.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string indent = "    ";
// The quaternion x, y, z, w of no rotation, for cases printed with ten decimals; cases with
// another precision write their digits out.
const std::vector<std::string> unturned{zero, zero, zero, one};

struct LinkCase {
    const char* name;
    std::string link; // the elements inside <link name="l">
    // Decimals behind the point in the printed numbers: 4 gives "0.5000", 1 gives "1.0".
    std::int32_t precision;
    std::vector<std::string> lines;
};

TEST(UrdfLinkMapping, LinksBecomeRigidLinkModels)
{
    // The six moments all differ, so a value written to the wrong tensor element shows up: ixy =
    // 0.4 has to appear at e01 and e10, ixz = 0.5 at e02 and e20, iyz = 0.6 at e12 and e21.
    const std::string inertial = "<inertial><origin xyz=\"0 0 0.1\"/><mass value=\"2\"/>"
                                 "<inertia ixx=\"0.1\" ixy=\"0.4\" ixz=\"0.5\" iyy=\"0.2\" "
                                 "iyz=\"0.6\" izz=\"0.3\"/></inertial>";
    // The turned cylinder fixes the order of the rotations. A yaw of 90 degrees is (0, 0, 0.7071,
    // 0.7071), the quarter turn about x is (0.7071, 0, 0, 0.7071); origin times quarter turn gives
    // 0.5 in all four places, while the reverse order would give y = -0.5. The quarter turn is
    // expected as exactly 0.7071, so the products are about 0.499995, which four decimals round to
    // 0.5000 but ten would not.
    const std::vector<LinkCase> cases{
        {"nothing inside", "", 10, {}},
        {"inertial: origin, mass, moments, each product twice",
         inertial,
         10,
         {"kinematics.local_cm_transform.position.x: " + zero,
          "kinematics.local_cm_transform.position.y: " + zero,
          "kinematics.local_cm_transform.position.z: 0.1000000000",
          "kinematics.local_cm_transform.rotation.x: " + zero,
          "kinematics.local_cm_transform.rotation.y: " + zero,
          "kinematics.local_cm_transform.rotation.z: " + zero,
          "kinematics.local_cm_transform.rotation.w: " + one, "inertia.mass: 2.0000000000",
          "inertia.tensor.e00: 0.1000000000", "inertia.tensor.e11: 0.2000000000",
          "inertia.tensor.e22: 0.3000000000", "inertia.tensor.e01: 0.4000000000",
          "inertia.tensor.e10: 0.4000000000", "inertia.tensor.e02: 0.5000000000",
          "inertia.tensor.e20: 0.5000000000", "inertia.tensor.e12: 0.6000000000",
          "inertia.tensor.e21: 0.6000000000"}},
        {"box collision: the size not halved",
         "<collision><origin xyz=\"1 2 3\"/><geometry><box size=\"0.2 0.4 0.6\"/></geometry>"
         "</collision>",
         10,
         std::vector<std::string>{"contact_geometry becomes Physics3D.Charges.Box:"} +
             placement(indent, one, "2.0000000000", "3.0000000000", unturned) +
             std::vector<std::string>{indent + "size.x: 0.2000000000",
                                      indent + "size.y: 0.4000000000",
                                      indent + "size.z: 0.6000000000"}},
        {"cylinder collision: a quarter turn about x, height the length",
         "<collision>" + identityRotation +
             "<geometry><cylinder radius=\"0.5\" length=\"2\"/></geometry></collision>",
         10,
         std::vector<std::string>{"contact_geometry becomes Physics3D.Charges.Cylinder:"} +
             placement(indent, zero, zero, zero, {"0.7071000000", zero, zero, "0.7071000000"}) +
             std::vector<std::string>{indent + "radius: 0.5000000000",
                                      indent + "height: 2.0000000000"}},
        {"turned cylinder visual: the origin's rotation, then the quarter turn",
         "<visual><origin rpy=\"0 0 1.5707963267948966\"/><geometry><cylinder radius=\"1\" "
         "length=\"3\"/></geometry></visual>",
         4,
         std::vector<std::string>{"visual is Visuals.Geometries.Cylinder:"} +
             placement(indent, "0.0000", "0.0000", "0.0000",
                       {"0.5000", "0.5000", "0.5000", "0.5000"}) +
             std::vector<std::string>{indent + "radius: 1.0000", indent + "height: 3.0000"}},
        {"sphere visual", "<visual><geometry><sphere radius=\"0.25\"/></geometry></visual>", 10,
         std::vector<std::string>{"visual is Visuals.Geometries.Sphere:"} +
             placement(indent, zero, zero, zero, unturned) +
             std::vector<std::string>{indent + "radius: 0.2500000000"}},
        {"mesh: the path first, then placement and scale",
         "<collision><geometry><mesh filename=\"meshes/a.stl\" scale=\"0.001 0.001 0.001\"/>"
         "</geometry></collision>",
         10,
         std::vector<std::string>{
             "contact_geometry becomes Physics3D.Charges.ExternalTriMeshGeometry:",
             indent + "path: \"meshes/a.stl\""} +
             placement(indent, zero, zero, zero, unturned) +
             std::vector<std::string>{indent + "scale.x: 0.0010000000",
                                      indent + "scale.y: 0.0010000000",
                                      indent + "scale.z: 0.0010000000"}},
        {"only the first collision and the first visual",
         "<collision><geometry><sphere radius=\"1\"/></geometry></collision>"
         "<collision><geometry><sphere radius=\"2\"/></geometry></collision>"
         "<visual><geometry><sphere radius=\"3\"/></geometry></visual>"
         "<visual><geometry><sphere radius=\"4\"/></geometry></visual>",
         1,
         std::vector<std::string>{"contact_geometry becomes Physics3D.Charges.Sphere:"} +
             placement(indent, "0.0", "0.0", "0.0", {"0.0", "0.0", "0.0", "1.0"}) +
             std::vector<std::string>{indent + "radius: 1.0",
                                      "visual is Visuals.Geometries.Sphere:"} +
             placement(indent, "0.0", "0.0", "0.0", {"0.0", "0.0", "0.0", "1.0"}) +
             std::vector<std::string>{indent + "radius: 3.0"}},
        {"an unknown geometry makes urdfdom drop the link's collisions",
         "<collision><geometry><box size=\"1 1 1\"/></geometry></collision>"
         "<collision><geometry><capsule radius=\"1\" length=\"1\"/></geometry></collision>",
         10,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case calls its link "l", so each gets a plugin of its own and no link model is
        // carried over from the case before.
        UrdfPluginImpl impl;
        impl.setPrecision(c.precision);
        ErrorReporter reporter;
        const auto document = unboundAtExit(
            impl.parse(robot("<link name=\"l\">" + c.link + "</link>"), nullptr, reporter));
        // Ends the whole test, not just this case, because linkLines dereferences the document.
        ASSERT_TRUE(document);
        EXPECT_EQ(linkLines(document, "l"), c.lines);
    }
}

// The worked example: base with mass properties and a box, tip with nothing, joined by a
// fixed joint; the link mapping's part of the two link models.
TEST(UrdfLinkMapping, WorkedExampleLinkModels)
{
    // The zero products of inertia are still expected as lines, and the joint's offset of 0.5 must
    // not turn up in either link's list.
    const auto text = robot("<link name=\"base\"><inertial><origin xyz=\"0 0 0.1\"/>"
                            "<mass value=\"2\"/><inertia ixx=\"0.1\" ixy=\"0\" ixz=\"0\" "
                            "iyy=\"0.2\" iyz=\"0\" izz=\"0.3\"/></inertial>"
                            "<collision><geometry><box size=\"1 1 0.2\"/></geometry></collision>"
                            "</link><link name=\"tip\"/>"
                            "<joint name=\"j1\" type=\"fixed\"><origin xyz=\"0 0 0.5\"/>"
                            "<parent link=\"base\"/><child link=\"tip\"/></joint>",
                            "arm2");
    // No precision is set here, so the ten decimals expected below also hold the default in place.
    UrdfPluginImpl impl;
    ErrorReporter reporter;
    const auto document = unboundAtExit(impl.parse(text, nullptr, reporter));
    ASSERT_TRUE(document);
    const std::vector<std::string> base =
        std::vector<std::string>{"kinematics.local_cm_transform.position.x: " + zero,
                                 "kinematics.local_cm_transform.position.y: " + zero,
                                 "kinematics.local_cm_transform.position.z: 0.1000000000",
                                 "kinematics.local_cm_transform.rotation.x: " + zero,
                                 "kinematics.local_cm_transform.rotation.y: " + zero,
                                 "kinematics.local_cm_transform.rotation.z: " + zero,
                                 "kinematics.local_cm_transform.rotation.w: " + one,
                                 "inertia.mass: 2.0000000000",
                                 "inertia.tensor.e00: 0.1000000000",
                                 "inertia.tensor.e11: 0.2000000000",
                                 "inertia.tensor.e22: 0.3000000000",
                                 "inertia.tensor.e01: " + zero,
                                 "inertia.tensor.e10: " + zero,
                                 "inertia.tensor.e02: " + zero,
                                 "inertia.tensor.e20: " + zero,
                                 "inertia.tensor.e12: " + zero,
                                 "inertia.tensor.e21: " + zero,
                                 "contact_geometry becomes Physics3D.Charges.Box:"} +
        placement(indent, zero, zero, zero, unturned) +
        std::vector<std::string>{indent + "size.x: " + one, indent + "size.y: " + one,
                                 indent + "size.z: 0.2000000000"};
    EXPECT_EQ(linkLines(document, "base"), base);
    // The tip must have a model, which linkLines checks, but one without any lines from the link
    // mapping.
    EXPECT_EQ(linkLines(document, "tip"), std::vector<std::string>{});
}

// The first model made under a name stays in the table.
TEST(UrdfLinkMapping, TheFirstLinkModelOfANameStaysInTheTable)
{
    UrdfPluginImpl impl;
    // A bare robot model without members, so that the counts at the end come from the two mapLink
    // calls alone.
    const auto robotModel = ModelDeclaration::create(Token::none(), Token::identifier("r"),
                                                     Token::none(), {}, {}, {}, {}, {});
    const auto document =
        test::unboundAtExit(Document::create("urdf", std::vector<NodePtr>{robotModel}));
    // A link with nothing but a name: no inertial, visual or collision.
    auto link = std::make_shared<urdf::Link>();
    link->name = "twin";
    impl.mapLink(link, robotModel, document);
    // Remembered before the second call, to tell afterwards whether the entry was replaced.
    const auto first = impl.linkDeclarations().at("twin");
    impl.mapLink(link, robotModel, document);
    EXPECT_EQ(impl.linkDeclarations().size(), 1u);
    EXPECT_EQ(impl.linkDeclarations().at("twin"), first);
    // The second call still adds its own model and member; just the table entry stays. The
    // document holds the robot model plus one link model per call, 1 + 2 = 3, and the robot model
    // one member per call.
    EXPECT_EQ(document->getMembers().size(), 3u);
    EXPECT_EQ(robotModel->getMembers().size(), 2u);
}

// These values are so small that their first digit other than zero lies beyond the tenth decimal.
// Formatted with precision 0 or 10 they would print as zero, so the expected texts must not follow
// the setting, nor gain digits at 100.
TEST(UrdfLinkMapping, DummyInertiaTextsAreTheSameAtEveryPrecision)
{
    for (const std::int32_t precision : {0, 10, 100}) {
        SCOPED_TRACE(precision);
        UrdfPluginImpl impl;
        impl.setPrecision(precision);
        const auto robotModel = ModelDeclaration::create(Token::none(), Token::identifier("r"),
                                                         Token::none(), {}, {}, {}, {}, {});
        // The dot belongs to the name. It must stay a single target segment, printed in
        // backquotes, and not be split into a path `arm` and `plate`.
        impl.addDummyInertia("arm.plate", robotModel);
        std::vector<std::string> lines;
        for (const auto& member : robotModel->getMembers()) {
            EXPECT_EQ(member->asVarAssignment()->getTargetSegments()[0].text, "arm.plate");
            lines.push_back(printed(member));
        }
        // Mass and the three diagonal moments are all that is expected; the products of inertia
        // are not written.
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"`arm.plate`.inertia.mass: 0.00000000000001\n",
                                            "`arm.plate`.inertia.tensor.e00: 0.000000000001\n",
                                            "`arm.plate`.inertia.tensor.e11: 0.000000000001\n",
                                            "`arm.plate`.inertia.tensor.e22: 0.000000000001\n"}));
    }
}

} // namespace
} // namespace velmora::Plugins::Urdf
