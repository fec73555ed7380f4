/*
 * Checks the functions of UrdfPluginImpl that turn URDF values into tokens and assignments:
 * numbers, strings, dotted paths, vectors and quaternions. Two helpers reduce the resulting nodes
 * to plain strings and check their position and shape on the way, so the tests can compare text.
 * Each test makes its own UrdfPluginImpl, because the precision and the current element are state
 * that the later calls on the same object use. The precision is 10 until a test sets another.
 */
#include "UrdfPluginImpl.h"

#include "velmora/Constant.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

// The texts of tokens; every token the writers make stands at line 0, column 0.
std::vector<std::string> texts(const std::vector<Token>& tokens)
{
    std::vector<std::string> result;
    for (const auto& token : tokens) {
        EXPECT_EQ(token.line, 0u);
        EXPECT_EQ(token.column, 0u);
        result.push_back(token.text);
    }
    return result;
}

// "a.b: text" for a plain value assignment, checking its shape on the way.
std::string written(const NodePtr& node)
{
    // The writers must yield a bare "path: value": no keyword, no type, no nested assignments and
    // no annotations.
    const auto assignment = node->asVarAssignment();
    EXPECT_TRUE(assignment);
    EXPECT_EQ(assignment->getKeyword().kind, TokenType::None);
    EXPECT_FALSE(assignment->hasTypeSegments());
    EXPECT_TRUE(assignment->getNestedAssignments().empty());
    EXPECT_TRUE(assignment->getAnnotations().empty());
    const auto value = std::dynamic_pointer_cast<Constant>(assignment->getValue());
    EXPECT_TRUE(value);
    std::string path;
    for (const auto& segment : assignment->getTargetSegments()) {
        // The dot goes in only once the path has text, so the segments a and b give "a.b" with no
        // leading dot.
        path += (path.empty() ? "" : ".") + segment.text;
    }
    const auto token = value->getToken();
    // Called for the position checks inside texts; the size itself is 1 for a single token.
    EXPECT_EQ(texts({token}).size(), 1u);
    return path + ": " + token.text;
}

struct NumberCase {
    double value;
    std::int32_t precision;
    std::string text;
};

TEST(UrdfWriters, NumbersAreFixedPointWithExactlyPrecisionDigits)
{
    // Rounding works on the exact binary value, and exact ties go to the even digit: 2.5 without
    // decimals gives "2", and -7.25 with one gives "-7.2". At 10 digits 0.00000000006 is 0.6 of
    // the last place and rounds up to 1, while a tiny negative number keeps its sign as
    // "-0.0000000000". 1e20 is written out without an exponent, and 20 digits of a third show
    // where the double departs from it.
    const std::vector<NumberCase> cases{
        {1.5, 10, "1.5000000000"},
        {-0.25, 10, "-0.2500000000"},
        {0.7071, 10, "0.7071000000"},
        {2, 10, "2.0000000000"},
        {0.00000000001, 10, "0.0000000000"},
        {-0.00000000001, 10, "-0.0000000000"},
        {0.00000000006, 10, "0.0000000001"},
        {1e20, 10, "100000000000000000000.0000000000"},
        {1.5, 3, "1.500"},
        {0.7071, 3, "0.707"},
        {2.5, 0, "2"},
        {-7.25, 1, "-7.2"},
        {1.0 / 3.0, 20, "0.33333333333333331483"},
    };
    UrdfPluginImpl impl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases share one object, so each sets its precision before it writes.
        impl.setPrecision(c.precision);
        const auto token = impl.makeNumberToken(c.value);
        EXPECT_EQ(token.kind, TokenType::Number);
        EXPECT_EQ(texts({token}), std::vector<std::string>{c.text});
    }
}

TEST(UrdfWriters, ANumberThatIsNotFiniteEndsTheParseNamingTheElement)
{
    UrdfPluginImpl impl;
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        // No element is set at this point, so only the type of the exception is checked; the
        // message follows below.
        EXPECT_THROW(impl.makeNumberToken(value), RejectedUrdf);
        const auto model = ModelDeclaration::create(Token::none(), Token::identifier("M"),
                                                    Token::none(), {}, {}, {}, {}, {});
        // Each writer names the path of the number it could not write.
        const std::vector<std::pair<std::string, std::function<void()>>> writers{
            {"elbow.range.start", [&] { impl.makeRealAssignment("elbow.range.start", value); }},
            {"elbow_mc.main_axis.y",
             [&] {
                 impl.addVec3Assignments(urdf::Vector3(0, value, 0), "elbow_mc.main_axis", model);
             }},
            {"cm.rotation.w",
             [&] {
                 urdf::Rotation rotation;
                 rotation.w = value;
                 impl.addQuatAssignments(rotation, "cm.rotation", model);
             }},
        };
        // NaN has to be asked for first: it compares false with 0 and would otherwise be shown as
        // "-inf".
        const std::string shown = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
        // The element's name leads the message, as in "joint elbow: cm.rotation.w is not a finite
        // number (nan)". For vectors and quaternions the path must include the component, here y
        // and w, since the caller passes only the common prefix.
        impl.setElement("joint elbow");
        for (const auto& [path, write] : writers) {
            try {
                write();
                ADD_FAILURE() << path << ": no rejection";
            } catch (const RejectedUrdf& rejected) {
                EXPECT_EQ(std::string(rejected.what()),
                          "joint elbow: " + path + " is not a finite number (" + shown + ")");
            }
        }
        // Clears the element again, so the next value also starts without one.
        impl.setElement({});
    }
}

TEST(UrdfWriters, PrecisionOutsideZeroToHundredIsRefusedNamingTheValue)
{
    UrdfPluginImpl impl;
    for (const std::int32_t precision : {-1, 101, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(precision);
        try {
            impl.setPrecision(precision);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The smallest 32-bit integer must appear with its sign and all its digits, like any
            // other refused value.
            EXPECT_NE(std::string(error.what()).find(std::to_string(precision)), std::string::npos)
                << error.what();
        }
        // A refused precision changes nothing: the initial 10 is still in force after each
        // attempt.
        EXPECT_EQ(impl.getPrecision(), 10);
    }
    // Both ends of the range are allowed.
    for (const std::int32_t precision : {0, 100}) {
        impl.setPrecision(precision);
        EXPECT_EQ(impl.getPrecision(), precision);
    }
}

struct StringCase {
    std::string name;
    std::string text; // empty: refused
};

TEST(UrdfWriters, StringTokensCarryTheNameAsTheirValue)
{
    // A name already in a pair of quotes is taken as it is, any other gets quotes around it, so an
    // empty name and a name of two quotes both give an empty string token. Backslashes and a
    // leading "@" pass through unchanged. A quote anywhere else is refused, also when it is the
    // whole name, and so is a line break, inside quotes or not.
    const std::vector<StringCase> cases{
        {"package://robot/meshes/base.stl", "\"package://robot/meshes/base.stl\""},
        {"meshes/a.stl", "\"meshes/a.stl\""},
        {"", "\"\""},
        {"@meshes/a.stl", "\"@meshes/a.stl\""},
        {"@", "\"@\""},
        {"\"meshes/a.stl\"", "\"meshes/a.stl\""},
        {"\"\"", "\"\""},
        {"C:\\meshes\\a.stl", "\"C:\\meshes\\a.stl\""},
        {"\"", ""},
        {"\"a\"b\"", ""},
        {"a\"b", ""},
        {"\"a", ""},
        {"a\nb", ""},
        {"a\rb", ""},
        {"\"a\nb\"", ""},
    };
    UrdfPluginImpl impl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted empty name has the text of two quote characters, so an empty text can only
        // mean a refusal.
        if (c.text.empty()) {
            EXPECT_THROW(impl.makeStringToken(c.name), RejectedUrdf);
            continue;
        }
        const auto token = impl.makeStringToken(c.name);
        EXPECT_EQ(token.kind, TokenType::String);
        EXPECT_EQ(texts({token}), std::vector<std::string>{c.text});
        const auto value = Constant::create(token)->getStringValue();
        // Constant gives the value without its quotes. An accepted name that begins with a quote
        // also ends with a second one, so the size is at least 2 and the subtraction cannot wrap;
        // a name of two quotes gives substr(1, 0), which is empty.
        EXPECT_EQ(value, c.name.starts_with('"') ? c.name.substr(1, c.name.size() - 2) : c.name);
    }
}

TEST(UrdfWriters, AssignmentPathsSplitAtEveryDot)
{
    UrdfPluginImpl impl;
    // The segments are read back from the assignment and joined again, so the path must survive
    // the split unchanged, whether it has four segments or, as with mass, just one.
    EXPECT_EQ(written(impl.makeRealAssignment("arm.j1.range.start", -1.5)),
              "arm.j1.range.start: -1.5000000000");
    EXPECT_EQ(written(impl.makeRealAssignment("mass", 2)), "mass: 2.0000000000");
    EXPECT_EQ(written(impl.makeStringAssignment("visual.path", "a.stl")), "visual.path: \"a.stl\"");
}

TEST(UrdfWriters, VectorsAndQuaternionsAreAppendedInComponentOrder)
{
    UrdfPluginImpl impl;
    // One decimal keeps the expected texts short.
    impl.setPrecision(1);
    const auto model = ModelDeclaration::create(Token::none(), Token::identifier("M"),
                                                Token::none(), {}, {}, {}, {}, {});
    // Seven different values, so that a swapped or repeated component shows up in the comparison.
    // Both calls append to the same model, and the quaternion's w comes last, after x, y and z.
    impl.addVec3Assignments(urdf::Vector3(1, 2, 3), "p.position", model);
    impl.addQuatAssignments(urdf::Rotation(4, 5, 6, 7), "p.rotation", model);
    std::vector<std::string> members;
    for (const auto& member : model->getMembers()) {
        members.push_back(written(member));
    }
    EXPECT_EQ(members, (std::vector<std::string>{"p.position.x: 1.0", "p.position.y: 2.0",
                                                 "p.position.z: 3.0", "p.rotation.x: 4.0",
                                                 "p.rotation.y: 5.0", "p.rotation.z: 6.0",
                                                 "p.rotation.w: 7.0"}));
}

} // namespace
} // namespace velmora::Plugins::Urdf
