// The exporter's value builders: numbers at its precision, infinities, NaN refused, booleans,
// strings, references and the two transform writers.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "velmora/Constant.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::printed;

// Inputs for which fixed-point digits do not exist: an assignment writes the infinities as named
// constants, and NaN is refused.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Printed text of a node without its last character, the line break that ends a printed statement.
// The text must not be empty.
std::string line(const velmora::NodePtr& node)
{
    auto text = printed(node);
    text.pop_back();
    return text;
}

// Keeps the order of the assignments, so a comparison with a list also checks the order in which
// they are written.
std::vector<std::string> lines(const std::vector<velmora::VarAssignPtr>& nodes)
{
    std::vector<std::string> result;
    for (const auto& node : nodes) {
        result.push_back(line(node));
    }
    return result;
}

// A member path, the number assigned to it and the whole statement expected, without its line
// break.
struct RealCase {
    std::string path;
    double value;
    std::string text;
};

// Without a precision argument the mapper writes six decimals. The third constructor argument sets
// another count, tried here with ten and with none.
TEST(ExportBuilders, RealsAreFixedNumbersAndInfinitiesTheMathConstants)
{
    const KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    const std::vector<RealCase> cases{
        {"a.b.c", 2, "a.b.c: 2.000000"},
        {"inertia.mass", -0.25, "inertia.mass: -0.250000"},
        {"x", 1.5, "x: 1.500000"},
        {"range.end", inf, "range.end: Math.INF"},
        {"range.start", -inf, "range.start: Math.NEG_INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto assignment = exporter.createRealAssignment(c.path, c.value);
        EXPECT_EQ(assignment->getName(), c.path);
        EXPECT_EQ(line(assignment), c.text);
        // The prefix goes before the path with a dot between them, so that "a.b.c: 2.000000"
        // becomes "p.a.b.c: 2.000000".
        const auto prefixed = exporter.createPrefixedRealAssignment(
            {velmora::Token::identifier("p")}, c.path, c.value);
        EXPECT_EQ(line(prefixed), "p." + c.text);
    }
    const KvoToVelmoraMapper tenDigits(nullptr, KvoToVelmoraTrimeshMode::CACHED, 10);
    EXPECT_EQ(line(tenDigits.createRealAssignment("x", 1.5)), "x: 1.5000000000");
    // With no decimals the point goes too. 2.5 lies exactly between two whole numbers and is
    // rounded to the even one, hence 2 and not 3.
    const KvoToVelmoraMapper noDigits(nullptr, KvoToVelmoraTrimeshMode::CACHED, 0);
    EXPECT_EQ(line(noDigits.createRealAssignment("x", 2.5)), "x: 2");
    EXPECT_EQ(noDigits.createRealConstant(-3)->getToken().text, "-3");
}

TEST(ExportBuilders, NumbersWrittenAlikeShareTheirConstantWithinOneDocument)
{
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::CACHED, 2);
    const auto half = exporter.createRealAssignment("a", 0.5)->getValue();
    EXPECT_EQ(exporter.createPrefixedRealAssignment({velmora::Token::identifier("p")}, "b", 0.5)
                  ->getValue(),
              half);
    EXPECT_EQ(exporter.createRealConstant(0.501), half);
    EXPECT_NE(exporter.createRealConstant(0.25), half);
    // Once a document is built, the next one has constants of its own: a document let go of
    // unbinds its constants.
    kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly("scene"));
    // The assembly is empty because only the act of building a document matters here: it ends the
    // sharing with constants made before.
    exporter.assemblyToDocument(assembly);
    EXPECT_NE(exporter.createRealConstant(0.5), half);
}

// Refused values raise a runtime_error whose text names the member, so that the faulty value can
// be found in a large scene.
TEST(ExportBuilders, ValuesModelTextCannotHoldRaiseNamingTheMember)
{
    const KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    // Compares only the start of the message, as long as the expected text, so whatever follows it
    // is free to change. A build that does not throw is recorded as a failure, and the remaining
    // cases still run.
    const auto raisesWith = [](const auto& build, const std::string& expected) {
        try {
            build();
            ADD_FAILURE() << "no error for " << expected;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
        }
    };
    raisesWith([&] { exporter.createRealAssignment("inertia.mass", nan); },
               "Cannot write NaN as model text: member inertia.mass of model");
    // The message joins prefix and path into the full member name, inertia.tensor.e00.
    raisesWith(
        [&] {
            exporter.createPrefixedRealAssignment({velmora::Token::identifier("inertia")},
                                                  "tensor.e00", nan);
        },
        "Cannot write NaN as model text: member inertia.tensor.e00");
    // The string contains a quote, which would end the literal early. The message shows it
    // escaped.
    raisesWith([&] { exporter.createStringAssignment("path", "a\"b", false); },
               "Cannot write the string \"a\\\"b\" as model text: member path");
    // The last argument asks for the form with a leading at sign, and a line break is refused
    // there too. The message shows it as a backslash and an n, so it stays on one line.
    raisesWith([&] { exporter.createStringAssignment("path", "a\nb", true); },
               "Cannot write the string \"a\\nb\" as model text: member path");
    // A bare constant is a number token, so it cannot become Math.INF as an assignment's value
    // does. It has no path either, and the message names no member.
    raisesWith([&] { exporter.createRealConstant(inf); }, "Cannot write inf as model text");
}

TEST(ExportBuilders, BooleansStringsAndReferences)
{
    const KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    EXPECT_EQ(line(exporter.createBoolAssignment("is_dynamic", false)), "is_dynamic: false");
    EXPECT_EQ(line(exporter.createBoolAssignment("a.b", true)), "a.b: true");
    // The last argument selects the form: true puts an at sign before the quotes, false writes a
    // plain string.
    EXPECT_EQ(line(exporter.createStringAssignment("path", "mesh.obj", true)),
              "path: @\"mesh.obj\"");
    EXPECT_EQ(line(exporter.createStringAssignment("path", "/tmp/mesh.obj", false)),
              "path: \"/tmp/mesh.obj\"");
    const auto reference = exporter.createReferenceAssignment("material", "Root.steel");
    EXPECT_EQ(reference->getName(), "material");
    EXPECT_EQ(line(reference), "material: Root.steel");
}

// Both writers must give seven lines, position first and then the quaternion with w last.
TEST(ExportBuilders, TransformsAreWrittenAsPositionThenRotation)
{
    const KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE, 3);
    kvo::Frame identity;
    EXPECT_EQ(lines(exporter.mapLocalTransformFrame(identity, "local_transform")),
              (std::vector<std::string>{
                  "local_transform.position.x: 0.000", "local_transform.position.y: 0.000",
                  "local_transform.position.z: 0.000", "local_transform.rotation.x: 0.000",
                  "local_transform.rotation.y: 0.000", "local_transform.rotation.z: 0.000",
                  "local_transform.rotation.w: 1.000"}));

    // A quarter turn about z, placed at (1, 2, 3), below a parent that the local values ignore.
    const auto turn = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 0, 1), std::acos(0.0));
    // Moves the parent 10 along x. If world values were written, position.x would be 11.000
    // instead of 1.000.
    kvo::FrameRef parent(new kvo::Frame());
    parent->setLocalTranslate(kvo::Vec3(10, 0, 0));
    kvo::Frame frame;
    frame.setParent(parent.get());
    // A quarter turn has the half angle of 45 degrees, so the z and w parts of the quaternion are
    // both 0.707.
    frame.setLocalRotate(turn);
    frame.setLocalTranslate(kvo::Vec3(1, 2, 3));
    const std::vector<std::string> placed{
        "local_cm_transform.position.x: 1.000", "local_cm_transform.position.y: 2.000",
        "local_cm_transform.position.z: 3.000", "local_cm_transform.rotation.x: 0.000",
        "local_cm_transform.rotation.y: 0.000", "local_cm_transform.rotation.z: 0.707",
        "local_cm_transform.rotation.w: 0.707"};
    EXPECT_EQ(lines(exporter.mapLocalTransformFrame(frame, "local_cm_transform")), placed);

    // The matrix writer reads the translation row and the quaternion of the rotation block.
    auto matrixLines =
        lines(exporter.mapLocalTransformMatrix(kvo::AffineMatrix4x4(turn, kvo::Vec3(1, 2, 3))));
    // The matrix writer takes no name and starts its lines with local_transform. Swapping that
    // start lets the same expected list serve both writers.
    for (auto& text : matrixLines) {
        text.replace(0, std::string("local_transform").size(), "local_cm_transform");
    }
    EXPECT_EQ(matrixLines, placed);
}

} // namespace
} // namespace kvovelmora
