/*
 * Checks the one line of text that ErrorFormatter makes from an error: source id, line, column,
 * then the message for the code. Tables of cases run plain errors, errors with a string parameter
 * and cycle errors through the formatter, while a log capture shows whether a warning was written
 * on the way. Further tests cover escaping and cutting of echoed input, a derived formatter with
 * its own layout, and lookup in a second list of codes.
 */
#include "velmora/ErrorFormatter.h"
#include "velmora/CycleFoundError.h"
#include "velmora/ErrorCodeText.h"
#include "velmora/LogCapture.h"
#include "velmora/StringParameterError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Follows the class name in the warning logged when a plain Error carries a code that has a class
// of its own.
const std::string kWarningSuffix = " is missing Class - please report this error to developers!";

class ErrorFormatterTest : public ::testing::Test {
protected:
    std::string format(const std::shared_ptr<Error>& error) { return formatter.format(*error); }

    ErrorFormatter formatter;
    // Starts with the fixture, before the test body formats anything, so tests can check that no
    // warning came as well as that one did.
    log::LogCapture capture{spdlog::level::warn};
};

// One code formatted as a plain Error, without a parameter. message is the expected text after the
// position.
struct PlainCase {
    std::uint64_t code;
    std::string message;
    std::string className; // empty when the code has no class of its own
};

// Written out by hand, so a code, text or class name that changes elsewhere fails here until its
// row changes too. For codes with a parameter, the text is the general one: 20002 gives "Variable
// not found", with no name in it.
const std::vector<PlainCase> plainCases{
    {10001, "Expected declaration name", ""},
    {10002, "Expected model members", ""},
    {10003, "Expected indented block", ""},
    {10004, "Unexpected character", ""},
    {10005, "Expected identifier", ""},
    {10006, "Unexpected indentation", ""},
    {10007, "Invalid syntax", ""},
    {10008, "Unexpected end of line", ""},
    {10009, "Expected a return type", ""},
    {10010, "Expected a model reference", ""},
    {10011, "Expected a value initializing the variable", ""},
    {10012, "Expected an is keyword", ""},
    {10013, "Expected a type", ""},
    {10014, "Unexpected end of file", ""},
    {10015, "Expected colon", ""},
    {10016, "Invalid expression", ""},
    {10017, "String not terminated", ""},
    {10018, "Expected operator", ""},
    {10019, "Annotation values must be simple constant values", ""},
    {10020, "Const qualifier can only be used before a model declaration", ""},
    {10021, "Identifier strings must be non-empty", ""},
    {10022, "No registered plugin found for imported file", "SyntaxError::NoPluginForImportedFile"},
    {10023, "Imported file not found", "SyntaxError::ImportedFileNotFound"},
    {10024, "Invalid URDF file", "SyntaxError::InvalidUrdfFile"},
    {10025, "Imported file cannot be read", "SyntaxError::ImportedFileNotReadable"},
    {10026, "Invalid engine file", "SyntaxError::InvalidEngineFile"},
    {10027, "Nested deeper than 256 levels of brackets, operators and indented blocks", ""},
    {10028, "Line endings are CR only; lines end at LF", ""},
    {10029, "Carriage return without a line feed; lines end at LF", ""},
    {20001, "Type not found", "SemanticError::TypeNotFound"},
    {20002, "Variable not found", "SemanticError::VariableNotFound"},
    {20003, "Method not found", "SemanticError::MethodNotFound"},
    {20004, "Member not found in Type", "SemanticError::MemberNotFound"},
    {20005, "Type mismatch", ""},
    {20006, "Symbol already defined", "SemanticError::SymbolAlreadyDefined"},
    {20007, "Symbol already assigned", "SemanticError::SymbolAlreadyAssigned"},
    {20008, "Found cyclic dependencies", "SemanticError::CycleFound"},
    {20009, "Wrong number of arguments in call", ""},
    {20010, "Invalid number of parameters to operator", ""},
    {20011, "Operator already defined", ""},
    {20012, "Cannot change value of variable in const model", ""},
    {20013, "Missing const, child model extending const model must be const", ""},
    {20014, "Nested declarations not allowed", ""},
    {20015, "Expected trait", "SemanticError::ExpectedTrait"},
    {20016, "Traits with traits are not allowed", ""},
    {20017, "Traits with common ancestor not allowed", ""},
    {20018, "Cannot change value of variable in trait", ""},
    {20019, "Modifying referenced attribute is not allowed",
     "SemanticError::ReferencesAreReadOnly"},
    {20020,
     "Models nested too deeply: bases, traits and attribute types reach more than 512 levels", ""},
    {30001, "Division by zero", ""},
    {30002, "Not instantiated", ""},
    {30003, "Missing assignment, owning model is not complete", "RuntimeError::MissingAssignment"},
    {30004, "Circular dependency between models found", "RuntimeError::CircularDependency"},
    {30005, "Index out of bounds", ""},
    {30006, "Missing implementation (or registration)", ""},
    {30007, "Int value out of bounds", ""},
    {30008, "No model could be found", "RuntimeError::ModelDeclarationNotFound"},
    {30009, "File not found", "RuntimeError::FileNotFound"},
    {30010, "Model not initializable, initializer syntax not valid",
     "RuntimeError::ModelNotInitializable"},
    {30011, "Bundle dependency not satisified", "RuntimeError::DependencyNotSatisfied"},
    {30012, "Mesh path leads outside its package", "RuntimeError::MeshPathOutsidePackage"},
    {30013, "File cannot be read", "RuntimeError::FileNotReadable"},
};

// A plain Error still gets a readable line when its code has a class of its own, but the formatter
// also logs that class name, because the parameter could not be shown.
TEST_F(ErrorFormatterTest, PlainErrorsGiveTheirCodesTextAndWarnOnlyForCodesWithAClass)
{
    for (const auto& c : plainCases) {
        SCOPED_TRACE(c.code);
        // The capture lasts for the whole loop. Without clearing, the warning for 10026 would
        // still be there at 10027, which expects none.
        capture.clear();
        EXPECT_EQ(format(Error::create(c.code, 3, 5, "a.velmora")), "a.velmora:3:5 " + c.message);
        if (c.className.empty()) {
            EXPECT_TRUE(capture.texts().empty());
        } else {
            // Comparing the whole list also fails on a second warning for the same error.
            EXPECT_EQ(capture.texts(spdlog::level::warn),
                      std::vector<std::string>{c.className + kWarningSuffix});
        }
    }
}

// name labels a failure with the code or the situation. message leaves out the "s:1:1 " prefix,
// which the loop adds.
struct ParameterCase {
    const char* name;
    std::shared_ptr<StringParameterError> error;
    std::string message;
};

// Each text puts the parameter where its sentence needs it: quoted in the middle for 10023, bare
// at the end for 30004. Expected texts are therefore given in full and not built from a pattern.
TEST_F(ErrorFormatterTest, StringParameterErrorsFillTheirParameter)
{
    // MemberNotFound and SymbolAlreadyAssigned take the name they show from this token.
    // MethodNotFound takes its name as a separate argument, so its line must show "turn" and not
    // "spin".
    const Token token{TokenType::Identifier, "spin", 1, 1};
    // TypeNotFound and ExpectedTrait join these texts with dots and take their start from the
    // first token, here 1:1 like the other cases.
    const std::vector<Token> path{{TokenType::Identifier, "Physics3D", 1, 1},
                                  {TokenType::Identifier, "Bodies", 1, 11},
                                  {TokenType::Identifier, "Foo", 1, 18}};
    // The last rows leave normal use. "{}{" must come out unchanged, because the parameter is data
    // and not a format string. Codes 20005, 7 and 20008 have no text that takes a single string,
    // so they give the "Unknown StringParameterError" line with the number. Code 30008 has two
    // wordings, and an empty name selects the one without a name.
    const std::vector<ParameterCase> cases{
        {"10022", NoPluginForImportedFile::create(1, 1, "s", "a.urdf"),
         "No registered plugin found for imported file \"a.urdf\""},
        {"10023", ImportedFileNotFound::create(1, 1, "s", "b.velmora"),
         "Imported file \"b.velmora\" not found"},
        {"10024", InvalidUrdfFile::create(1, 1, "s", "arm.urdf: Error reading end tag."),
         "Invalid URDF file arm.urdf: Error reading end tag."},
        {"10025",
         ImportedFileNotReadable::create(1, 1, "s",
                                         unreadableFileParameter("arm.urdf", "is a directory")),
         "Imported file is a directory: \"arm.urdf\""},
        {"10026", InvalidEngineFile::create(1, 1, "s", "scene.kvo: the file ends early"),
         "Invalid engine file scene.kvo: the file ends early"},
        {"20001", TypeNotFound::create(path, "s"), "Type \"Physics3D.Bodies.Foo\" not found"},
        {"20002", VariableNotFound::create(1, 1, "s", "x"), "Variable \"x\" not found"},
        {"20003", MethodNotFound::create(token, "s", "turn"), "Method \"turn\" not found"},
        {"20004", MemberNotFound::create(token, "s"), "Member \"spin\" not found"},
        {"20006", SymbolAlreadyDefined::create(1, 1, "s", "m"), "Symbol \"m\" already defined"},
        {"20007", SymbolAlreadyAssigned::create(token, "s"), "Symbol \"spin\" already assigned"},
        {"20015", ExpectedTrait::create(path, "s"), "Physics3D.Bodies.Foo is not a trait"},
        {"20019", ReferencesAreReadOnly::create(1, 1, "s", "arm.mass"),
         "Trying to modify a referenced attribute: arm.mass"},
        {"30003", MissingAssignmentError::create(1, 1, "s", "mass"),
         "Missing assignment mass, owning model is not complete"},
        {"30004", CircularDependency::create(1, 1, "s", "A, B"),
         "Circular dependency between models found, cycle involves: A, B"},
        {"30008 named", ModelDeclarationNotFound::create(1, 1, "s", "Car"),
         "No model Car could be found"},
        {"30008 empty", ModelDeclarationNotFound::create(1, 1, "s", ""), "No model could be found"},
        {"30009", FileNotFound::create(1, 1, "s", "/x/y.velmora"),
         "File not found \"/x/y.velmora\""},
        {"30010", ModelNotInitializable::create(1, 1, "s", "Car"),
         "The model Car is not initializable with initializer syntax"},
        {"30011", DependencyNotSatisfied::create(1, 1, "s", "Physics3D"),
         "The dependency Physics3D could not be satisfied"},
        {"30012",
         MeshPathOutsidePackage::create(1, 1, "s",
                                        "package://arm/../x.stl of package arm leads outside /a"),
         "Mesh path package://arm/../x.stl of package arm leads outside /a"},
        {"30013",
         FileNotReadable::create(1, 1, "s",
                                 unreadableFileParameter("/dev/zero", "is not a regular file")),
         "File is not a regular file: \"/dev/zero\""},
        {"parameter is not a format string", VariableNotFound::create(1, 1, "s", "{}{"),
         "Variable \"{}{\" not found"},
        {"empty parameter", VariableNotFound::create(1, 1, "s", ""), "Variable \"\" not found"},
        {"code without parameter text", StringParameterError::create(20005, 1, 1, "s", "p"),
         "Unknown StringParameterError with error code 20005"},
        {"code outside the tables", StringParameterError::create(7, 1, 1, "s", "p"),
         "Unknown StringParameterError with error code 7"},
        {"cycle code as string parameter", StringParameterError::create(20008, 1, 1, "s", "p"),
         "Unknown StringParameterError with error code 20008"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is fixed at 1:1, so a new case has to be created there.
        EXPECT_EQ(format(c.error), c.error->getSourceId() + ":1:1 " + c.message);
    }
    // The capture is not cleared in the loop, so this covers all the cases at once, those with
    // unknown codes included.
    EXPECT_TRUE(capture.texts().empty());
}

// input is the raw text given to the error, and shown is what must stand in its place in the line.
struct EchoCase {
    const char* name;
    std::string input;
    std::string shown;
};

// Every error is one line of bounded length, whatever the input it echoes.
TEST_F(ErrorFormatterTest, EchoedInputsAreEscapedAndCutPast200Bytes)
{
    const Token token{TokenType::Identifier, "a", 1, 1};
    // The UTF-8 bytes of the ellipsis character. It is added after the cut and does not count
    // towards the 200 bytes.
    const std::string ellipsis = "\xE2\x80\xA6";
    // A three-byte character, used both whole and as one that no longer fits at the limit.
    const std::string euro = "\xE2\x82\xAC";
    // The limit applies to the text as shown. After 199 letters, a line feed would need two more
    // bytes as "\n" and the euro sign three, so both are dropped whole and the ellipsis follows.
    // Bytes that form no valid UTF-8 character are escaped one by one, which includes overlong
    // forms, surrogates and code points past U+10FFFF. The length 7 in the control character row
    // keeps the zero byte inside the string, and the spaces before "b" stop the compiler from
    // reading that letter as part of the hex escape.
    const std::vector<EchoCase> cases{
        {"line break", "a\nb", "a\\nb"},
        {"carriage return and tab", "a\r\tb", "a\\r\\tb"},
        {"other control characters", std::string("\x1b[31m\0\x7f", 7), "\\x1b[31m\\x00\\x7f"},
        {"multi-byte characters kept", "R\xC3\xB6hre " + euro, "R\xC3\xB6hre " + euro},
        {"a four-byte character kept", "\xF0\x9F\x94\xA7", "\xF0\x9F\x94\xA7"},
        {"a byte that starts no character", "a\xFF b\xC0\xAF", "a\\xff b\\xc0\\xaf"},
        {"a continuation byte alone", "a\x80" + euro, "a\\x80" + euro},
        {"a character cut short", "a\xE2\x82 b\xE2\x82", "a\\xe2\\x82 b\\xe2\\x82"},
        {"a surrogate and a code point past the last", "\xED\xA0\x80\xF4\x90\x80\x80",
         "\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
        {"200 bytes whole", std::string(200, 'a'), std::string(200, 'a')},
        {"201 bytes cut", std::string(201, 'a'), std::string(200, 'a') + ellipsis},
        {"a megabyte cut", std::string(1 << 20, 'a'), std::string(200, 'a') + ellipsis},
        {"an escape not split", std::string(199, 'a') + "\n", std::string(199, 'a') + ellipsis},
        {"a character not split", std::string(199, 'a') + euro, std::string(199, 'a') + ellipsis},
        {"escapes count as shown", std::string(100, '\n'),
         [] {
             // 100 line feeds become 100 two-byte escapes, exactly 200 bytes, so no ellipsis is
             // expected.
             std::string shown;
             for (int i = 0; i < 100; ++i) {
                 shown += "\\n";
             }
             return shown;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same input goes through two string parameter texts and the model name of a cycle
        // error, since the escaping has to hold for both error classes.
        EXPECT_EQ(format(VariableNotFound::create(1, 1, "s", c.input)),
                  "s:1:1 Variable \"" + c.shown + "\" not found");
        EXPECT_EQ(format(ImportedFileNotFound::create(1, 1, "s", c.input)),
                  "s:1:1 Imported file \"" + c.shown + "\" not found");
        EXPECT_EQ(format(CycleFoundError::create(token, "s", c.input, "n")),
                  "s:1:1 Found cyclic dependencies in model " + c.shown + ", nodes n");
    }
}

// A source id is escaped like other input but has a much higher limit than the 200 bytes of a
// parameter, so that long paths stay whole.
TEST_F(ErrorFormatterTest, SourceIdsAreEscapedAndCutOnlyPastTheLongestPath)
{
    EXPECT_EQ(format(Error::create(20005, 2, 3, "dir\nname/a.velmora")),
              "dir\\nname/a.velmora:2:3 Type mismatch");
    // The slash and 4095 letters make 4096 bytes, the longest id shown whole. One more byte brings
    // the ellipsis, and the position still follows it.
    const std::string longPath = "/" + std::string(4095, 'd');
    EXPECT_EQ(format(Error::create(20005, 2, 3, longPath)), longPath + ":2:3 Type mismatch");
    EXPECT_EQ(format(Error::create(20005, 2, 3, longPath + "x")),
              longPath + "\xE2\x80\xA6:2:3 Type mismatch");
}

// A code with a parameter needs only its line in ErrorCodes.def: the line names its class, which
// makes errors of that code that the formatter fills in.
template <typename ErrorClass, bool withParameter>
void expectClassOfRow(ErrorFormatter& formatter, std::uint64_t code, const char* className)
{
    // For a row without a parameter this branch is discarded at compile time. Its class then needs
    // no create that takes a position, a source id and one string, and the call does nothing.
    if constexpr (withParameter) {
        SCOPED_TRACE(className);
        // "zq" is unlikely to be part of a message, so finding it in the line shows that the
        // parameter was filled in.
        const auto error = ErrorClass::create(3, 4, "s", "zq");
        EXPECT_EQ(error->getErrorCode(), code);
        EXPECT_EQ(ErrorClass::code, code);
        const auto text = formatter.format(*error);
        // Searching backwards from index 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(text.rfind("s:3:4 ", 0), 0u) << text;
        EXPECT_NE(text.find("zq"), std::string::npos) << text;
    }
}

TEST_F(ErrorFormatterTest, EveryCodeWithAParameterHasAClassThatFillsIt)
{
// The macro has to be defined before the include, which then turns each row of the list into one
// call. #errorClass passes the class name as text for the failure trace.
#define VELMORA_ERROR_CODE(code, enumeration, enumerator, errorClass, message, withParameter)      \
    expectClassOfRow<errorClass, ErrorCodeRows::hasParameter(withParameter)>(formatter, code,      \
                                                                             #errorClass);
#include "velmora/ErrorCodes.def"
    // Errors made through their own class must not cause the warning that plain errors with the
    // same codes do.
    EXPECT_TRUE(capture.texts().empty());
}

// Only the start of the range is shown: the error from 3:5 to 9:9 prints 3:5, and the path error
// prints the position of its first token, 12:7.
TEST_F(ErrorFormatterTest, LineShowsSourceIdAndStart)
{
    const std::vector<Token> path{{TokenType::Identifier, "Physics3D", 12, 7},
                                  {TokenType::Identifier, "Bodies", 12, 17},
                                  {TokenType::Identifier, "Foo", 12, 24}};
    EXPECT_EQ(format(TypeNotFound::create(path, "a.velmora")),
              "a.velmora:12:7 Type \"Physics3D.Bodies.Foo\" not found");
    EXPECT_EQ(format(Error::createRange(20005, 3, 5, 9, 9, "a.velmora")),
              "a.velmora:3:5 Type mismatch");
    // The largest 64-bit line number and column 0 are printed as they are. A conversion to a
    // signed type on the way would show up here as -1.
    EXPECT_EQ(format(Error::create(20005, 18446744073709551615u, 0, "<no file>")),
              "<no file>:18446744073709551615:0 Type mismatch");
}

// Both strings of the error appear, the model first. The position comes from the token, and code
// 20008 causes no warning when its own class is used.
TEST_F(ErrorFormatterTest, CycleFoundErrorNamesModelAndNodes)
{
    const Token token{TokenType::Identifier, "a", 4, 2};
    EXPECT_EQ(format(CycleFoundError::create(token, "r.velmora", "Robot", "a, b")),
              "r.velmora:4:2 Found cyclic dependencies in model Robot, nodes a, b");
    EXPECT_TRUE(capture.texts().empty());
}

// The codes next to and between the known groups get a line with the number in place of a message.
// Without a table entry there is no class to name, so nothing is logged.
TEST_F(ErrorFormatterTest, UnknownPlainCodeFormatsWithoutWarning)
{
    EXPECT_EQ(format(Error::create(12345, 1, 2, "s")), "s:1:2 Unknown Error with error code 12345");
    EXPECT_EQ(format(Error::create(10000, 1, 2, "s")), "s:1:2 Unknown Error with error code 10000");
    EXPECT_EQ(format(Error::create(39999, 1, 2, "s")), "s:1:2 Unknown Error with error code 39999");
    EXPECT_TRUE(capture.texts().empty());
}

// A derived formatter replaces the layout of every line by overriding formatMessage, and
// handles codes of its own before passing the rest on.
class EngineFormatter : public ErrorFormatter {
public:
    std::string visitError(const Error& error) override
    {
        // Code 7 is not in the base formatter's tables, where it would give the "Unknown" line.
        if (error.getErrorCode() == 7) {
            return formatMessage("engine fault", error);
        }
        // Leaving out this call would lose the texts of all codes that this class does not handle
        // itself.
        return ErrorFormatter::visitError(error);
    }

    // Drops line and column, so a line that went around this override would differ visibly from
    // the expected ones.
    std::string formatMessage(const std::string& message, const Error& error) override
    {
        return "[" + error.getSourceId() + "] " + message;
    }
};

// The four errors take different ways to the layout: the derived class's own code, a plain code
// passed to the base, a string parameter error and a cycle error. The base visits must call
// formatMessage virtually for the last three to pass.
TEST(ErrorFormatterDerivedTest, EveryVisitGoesThroughTheOverriddenLayout)
{
    EngineFormatter formatter;
    EXPECT_EQ(formatter.format(*Error::create(7, 1, 1, "e")), "[e] engine fault");
    EXPECT_EQ(formatter.format(*Error::create(10004, 1, 1, "e")), "[e] Unexpected character");
    EXPECT_EQ(formatter.format(*VariableNotFound::create(1, 1, "e", "v")),
              "[e] Variable \"v\" not found");
    EXPECT_EQ(formatter.format(*CycleFoundError::create(Token::identifier("a"), "e", "M", "a")),
              "[e] Found cyclic dependencies in model M, nodes a");
}

// A table built at compile time from a second list, with the macro that turns a row into an
// ErrorCodeText entry. It shows that such lists can be looked up in the same way with codes of
// their own.
constexpr ErrorCodeText furtherCodeTexts[]{
#define VELMORA_ERROR_CODE VELMORA_ERROR_CODE_TEXT
#include "FurtherErrorCodes.def"
};

TEST(ErrorCodeTextTest, ListLinesGiveNameClassAndTexts)
{
    const ErrorCodeText* plain = findErrorCodeText(furtherCodeTexts, 7);
    // Stops the test on a null result, since the lines below read through the pointer.
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->enumeratorName, "EngineError::NoAssembly");
    EXPECT_FALSE(plain->hasOwnClass);
    EXPECT_STREQ(plain->message, "No assembly");
    // Null, and not an empty string, marks a code that has no text with a parameter.
    EXPECT_EQ(plain->withParameter, nullptr);

    const ErrorCodeText* withClass = findErrorCodeText(furtherCodeTexts, 8);
    ASSERT_NE(withClass, nullptr);
    EXPECT_TRUE(withClass->hasOwnClass);
    EXPECT_STREQ(withClass->withParameter, "Shape \"{}\" not found");

    // 20001 is a known code in the main list but has no row here. The lookup searches just the
    // table it is given and returns null when it finds nothing.
    EXPECT_EQ(findErrorCodeText(furtherCodeTexts, 20001), nullptr);
}

} // namespace
} // namespace velmora
