// The value nodes that writers build in code: number and string texts, paths, assignments.

#include "velmora/NodeBuilders.h"
#include "velmora/Constant.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Gives the reference text that fixedNumberText is compared with. With std::fixed the precision
// counts digits after the point, so 1.5 at 6 gives 1.500000; without it, precision would count
// significant digits.
std::string streamFixed(double x, std::uint32_t precision)
{
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(static_cast<int>(precision)) << x;
    return stream.str();
}

// Uses a new printer for each call, because a printer keeps its text and adds to it on the next
// accept.
std::string printed(const NodePtr& node)
{
    NodeToStringVisitor printer;
    node->accept(printer);
    return printer.getText();
}

// The number text is the stream's fixed notation, digit for digit, at the precisions the
// writers use (the URDF plug-in and the engine-file import 10, the exporter 6) and at 0.
TEST(NodeBuilders, NumberTextIsFixedNotationWithExactlyPrecisionDigits)
{
    // Picked for sign, rounding and length: at 10 digits 6e-11 rounds up to 0.0000000001 while
    // 1e-11 rounds to zero, -0.0 keeps its minus sign, and 1e300 needs 301 digits before the
    // point.
    const std::vector<double> values{0.0,     -0.0,  1.5,    -0.25,      2.0,   1.0 / 3.0,
                                     -2.5,    0.5,   1e-11,  -1e-11,     6e-11, 1e20,
                                     -1e-300, 1e300, 0.7071, 123456.789, -7.25, 1e-7};
    for (const std::uint32_t precision : {0u, 6u, 10u}) {
        for (const double value : values) {
            // Seventeen decimals keep apart values that look alike at 10, such as 1e-11 and 0.0.
            SCOPED_TRACE(streamFixed(value, 17) + " at " + std::to_string(precision));
            const auto text = fixedNumberText(value, precision);
            EXPECT_EQ(text, streamFixed(value, precision));
            EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
            // Precision 0 must leave out the point itself, not only the digits after it.
            EXPECT_EQ(text.find('.') == std::string::npos, precision == 0);
            const auto token = numberToken(value, precision);
            EXPECT_EQ(token.kind, TokenType::Number);
            EXPECT_EQ(token.text, text);
            EXPECT_EQ(token.line, 0u);
            EXPECT_EQ(token.column, 0u);
        }
    }
    EXPECT_EQ(fixedNumberText(1.5, 6), "1.500000");
    EXPECT_EQ(fixedNumberText(-0.25, 6), "-0.250000");
    EXPECT_EQ(fixedNumberText(1.5, 10), "1.5000000000");
    // 2.5 is exact in binary, so this is a true tie; the even neighbour 2 is expected, not 3.
    EXPECT_EQ(fixedNumberText(2.5, 0), "2");
}

// NaN and both infinities must throw, so words such as nan or inf never end up in a Number token.
TEST(NodeBuilders, AValueThatIsNotFiniteHasNoNumberText)
{
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(fixedNumberText(value, 6), std::invalid_argument);
    }
}

struct StringCase {
    std::string text;
    bool atSign;
    // Empty can stand for refusal because even an empty text yields a token of two quote
    // characters.
    std::string token; // empty: refused
};

TEST(NodeBuilders, StringLiteralsRefuseWhatNoStringTokenCarries)
{
    // The backslash passes through unescaped. A quote or a line break is refused, since there is
    // no escaping that could carry it.
    const std::vector<StringCase> cases{
        {"mesh.obj", false, "\"mesh.obj\""},
        {"mesh.obj", true, "@\"mesh.obj\""},
        {"", false, "\"\""},
        {"C:\\a b", false, "\"C:\\a b\""},
        {"a\"b", false, ""},
        {"a\nb", true, ""},
        {"a\rb", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The predicate and the throwing builder must agree, so that a caller can test first and
        // then build.
        EXPECT_EQ(fitsStringLiteral(c.text), !c.token.empty());
        if (c.token.empty()) {
            EXPECT_THROW(stringLiteralToken(c.text, c.atSign), std::invalid_argument);
            continue;
        }
        const auto token = stringLiteralToken(c.text, c.atSign);
        EXPECT_EQ(token.kind, TokenType::String);
        EXPECT_EQ(token.text, c.token);
    }
}

TEST(NodeBuilders, AssignmentsAndDeclarationsPrintAsModelText)
{
    std::vector<std::string> segments;
    // The dots only separate: "a.b.c" gives three identifier tokens and no token for a dot.
    for (const auto& token : pathTokens("a.b.c")) {
        EXPECT_EQ(token.kind, TokenType::Identifier);
        segments.push_back(token.text);
    }
    EXPECT_EQ(segments, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pathTokens("mass").size(), 1u);

    const auto model = modelDeclaration("Root", pathTokens("Physics3D.System"));
    // valueAssignment takes its path either as dotted text, as here, or as ready tokens, as on the
    // next member.
    model->addMember(valueAssignment("inertia.mass", numberToken(2, 6)));
    model->addMember(valueAssignment(pathTokens("is_dynamic"), Token::fromBool(false)));
    model->addMember(typedMember("box", {Token::identifier("box")}));
    // The text ends in two line breaks: one ends the last member, the other is the empty line that
    // closes the model.
    EXPECT_EQ(printed(model), "Root is Physics3D.System:\n"
                              "    inertia.mass: 2.000000\n"
                              "    is_dynamic: false\n"
                              "    box is box\n\n");
}

} // namespace
} // namespace velmora
