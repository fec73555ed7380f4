/*
 * Checks what errors hold after they are made and which visitor operation they select. Errors come
 * from a position, an explicit range, a token or a path of tokens, and one shared helper compares
 * the resulting range. The named classes are tested through a table that pins their code, argument
 * order and parameter. The last tests cover the reporter's list and the dispatch through accept.
 */
#include "velmora/Error.h"
#include "velmora/CycleFoundError.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ErrorVisitor.h"
#include "velmora/StringParameterError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Compares the four numbers one by one, so a failure tells which of them is off. The end is
// exclusive, one past the last byte.
void expectRange(const Error& error, SourceRange range)
{
    EXPECT_EQ(error.getLine(), range.from.line);
    EXPECT_EQ(error.getColumn(), range.from.column);
    EXPECT_EQ(error.getEndLine(), range.to.line);
    EXPECT_EQ(error.getEndColumn(), range.to.column);
}

// An error made from a single position starts and ends there.
TEST(ErrorTest, CreateIsZeroWidth)
{
    const auto error = Error::create(SyntaxError::UnexpectedCharacter, 4, 9, "a.velmora");
    EXPECT_EQ(error->getErrorCode(), 10004u);
    EXPECT_EQ(error->getSourceId(), "a.velmora");
    expectRange(*error, {{4, 9}, {4, 9}});
}

TEST(ErrorTest, CreateTakesAnyNumericCode)
{
    // 17 goes in as a bare number and comes back unchanged, so callers can use codes of their own.
    const auto error = Error::create(17, 1, 2, "<no file>");
    EXPECT_EQ(error->getErrorCode(), 17u);
    EXPECT_TRUE(Error::create(RuntimeError::DivisionByZero, 1, 1, "")->getErrorCode() ==
                RuntimeError::DivisionByZero);
}

TEST(ErrorTest, CreateRangeKeepsTheRangePassedIn)
{
    // Four different numbers, so that any two of them swapped would be noticed.
    const auto error = Error::createRange(SemanticError::TypeMismatch, 2, 3, 5, 7, "b.velmora");
    EXPECT_EQ(error->getErrorCode(), 20005u);
    EXPECT_EQ(error->getSourceId(), "b.velmora");
    expectRange(*error, {{2, 3}, {5, 7}});
}

// range is the expected span of token, from its own position to the place after its last byte.
struct SpanCase {
    const char* name;
    Token token;
    SourceRange range;
};

TEST(ErrorTest, FromTokenSpansTheToken)
{
    const std::vector<SpanCase> cases{
        {"one-line token", {TokenType::Identifier, "abc", 3, 5}, {{3, 5}, {3, 8}}},
        {"multi-line string", {TokenType::MultilineString, "\nabcd", 2, 10}, {{2, 10}, {3, 5}}},
        {"multi-line string of three lines",
         {TokenType::MultilineString, "\"\"\"x\nyy\nzzz\"\"\"", 7, 3},
         {{7, 3}, {9, 7}}},
        {"empty end-of-input token", {TokenType::EndOfInput, "", 6, 1}, {{6, 1}, {6, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = Error::fromToken(SyntaxError::InvalidSyntax, c.token, "m.velmora");
        EXPECT_EQ(error->getErrorCode(), 10007u);
        EXPECT_EQ(error->getSourceId(), "m.velmora");
        expectRange(*error, c.range);
    }
}

// The general class accepts a code that no named class stands for, and keeps code, position,
// source id and parameter apart.
TEST(ErrorTest, StringParameterErrorTakesAnyCode)
{
    const auto error = StringParameterError::create(42, 3, 4, "engine", "detail");
    EXPECT_EQ(error->getErrorCode(), 42u);
    EXPECT_EQ(error->getParameter(), "detail");
    EXPECT_EQ(error->getSourceId(), "engine");
    expectRange(*error, {{3, 4}, {3, 4}});
}

// Four bytes from 5:3, so errors made from this token end at 5:7.
const Token methodToken{TokenType::Identifier, "spin", 5, 3};
// The range of a path runs from its first token to the end of its last: RigidBody has nine bytes
// from 2:21, which gives 2:4 to 2:30.
const std::vector<Token> typePath{{TokenType::Identifier, "Physics3D", 2, 4},
                                  {TokenType::Identifier, "Bodies", 2, 14},
                                  {TokenType::Identifier, "RigidBody", 2, 21}};

// parameter is the string the error must hold, which for classes made from tokens is derived and
// not passed in.
struct NamedCase {
    const char* name;
    std::shared_ptr<StringParameterError> error;
    std::uint64_t code;
    SourceRange range;
    std::string parameter;
};

// Each named class fixes its code and takes the position, then the source id, then the parameter
// (or the tokens it is derived from); the source id is always "src" and the parameter "param" so
// that a swap shows.
TEST(ErrorTest, NamedClassesFixCodeAndArgumentOrder)
{
    // Expected for classes that take a line and a column, which have no token to measure.
    const SourceRange point{{7, 11}, {7, 11}};
    // Expected for classes that take methodToken. MethodNotFound uses it for the range alone,
    // while MemberNotFound and SymbolAlreadyAssigned also take their parameter from its text.
    const SourceRange methodSpan{{5, 3}, {5, 7}};
    // The expected codes are plain numbers, so a changed code in a class fails here. The two
    // classes for unreadable files get their parameter from unreadableFileParameter, which puts
    // the reason before the quoted path.
    const std::vector<NamedCase> cases{
        {"NoPluginForImportedFile", NoPluginForImportedFile::create(7, 11, "src", "param"), 10022,
         point, "param"},
        {"ImportedFileNotFound", ImportedFileNotFound::create(7, 11, "src", "param"), 10023, point,
         "param"},
        {"InvalidUrdfFile", InvalidUrdfFile::create(7, 11, "src", "path: reason"), 10024, point,
         "path: reason"},
        {"ImportedFileNotReadable",
         ImportedFileNotReadable::create(7, 11, "src", unreadableFileParameter("path", "reason")),
         10025, point, "reason: \"path\""},
        {"InvalidEngineFile", InvalidEngineFile::create(7, 11, "src", "path: reason"), 10026, point,
         "path: reason"},
        {"TypeNotFound",
         TypeNotFound::create(typePath, "src"),
         20001,
         {{2, 4}, {2, 30}},
         "Physics3D.Bodies.RigidBody"},
        {"VariableNotFound", VariableNotFound::create(7, 11, "src", "param"), 20002, point,
         "param"},
        {"MethodNotFound", MethodNotFound::create(methodToken, "src", "param"), 20003, methodSpan,
         "param"},
        {"MemberNotFound", MemberNotFound::create(methodToken, "src"), 20004, methodSpan, "spin"},
        {"SymbolAlreadyDefined", SymbolAlreadyDefined::create(7, 11, "src", "param"), 20006, point,
         "param"},
        {"SymbolAlreadyAssigned", SymbolAlreadyAssigned::create(methodToken, "src"), 20007,
         methodSpan, "spin"},
        {"ExpectedTrait",
         ExpectedTrait::create(typePath, "src"),
         20015,
         {{2, 4}, {2, 30}},
         "Physics3D.Bodies.RigidBody"},
        {"ReferencesAreReadOnly", ReferencesAreReadOnly::create(7, 11, "src", "param"), 20019,
         point, "param"},
        {"MissingAssignmentError", MissingAssignmentError::create(7, 11, "src", "param"), 30003,
         point, "param"},
        {"CircularDependency", CircularDependency::create(7, 11, "src", "param"), 30004, point,
         "param"},
        {"ModelDeclarationNotFound", ModelDeclarationNotFound::create(7, 11, "src", "param"), 30008,
         point, "param"},
        {"FileNotFound", FileNotFound::create(7, 11, "src", "param"), 30009, point, "param"},
        {"ModelNotInitializable", ModelNotInitializable::create(7, 11, "src", "param"), 30010,
         point, "param"},
        {"DependencyNotSatisfied", DependencyNotSatisfied::create(7, 11, "src", "param"), 30011,
         point, "param"},
        {"MeshPathOutsidePackage", MeshPathOutsidePackage::create(7, 11, "src", "param"), 30012,
         point, "param"},
        {"FileNotReadable",
         FileNotReadable::create(7, 11, "src", unreadableFileParameter("path", "reason")), 30013,
         point, "reason: \"path\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error->getErrorCode(), c.code);
        EXPECT_EQ(c.error->getSourceId(), "src");
        EXPECT_EQ(c.error->getParameter(), c.parameter);
        // Checks the range last; together with the source id and parameter above, it shows
        // arguments that ended up in the wrong place.
        expectRange(*c.error, c.range);
    }
}

TEST(ErrorTest, TokenPathOfOneMultilineTokenEndsAfterItsLastLine)
{
    const std::vector<Token> path{{TokenType::MultilineString, "\"\"\"a\nbc\"\"\"", 3, 2}};
    const auto error = TypeNotFound::create(path, "src");
    expectRange(*error, {{3, 2}, {4, 6}});
}

// Without a first token there is no position to take, so the range falls back to 1:1, and joining
// no tokens gives an empty parameter.
TEST(ErrorTest, EmptyTokenPathGivesFirstPositionAndEmptyParameter)
{
    const auto typeError = TypeNotFound::create(std::vector<Token>{}, "src");
    expectRange(*typeError, {{1, 1}, {1, 1}});
    EXPECT_EQ(typeError->getParameter(), "");
    const auto traitError = ExpectedTrait::create(std::vector<Token>{}, "src");
    expectRange(*traitError, {{1, 1}, {1, 1}});
    EXPECT_EQ(traitError->getParameter(), "");
}

TEST(ErrorTest, CycleFoundErrorKeepsModelNameThenNodes)
{
    // Model name and nodes are both strings and stand side by side in the call, so a swap would
    // compile. The different values make it show.
    const auto error = CycleFoundError::create(methodToken, "src", "Robot", "a, b");
    EXPECT_EQ(error->getErrorCode(), 20008u);
    EXPECT_EQ(error->getSourceId(), "src");
    EXPECT_EQ(error->getModelName(), "Robot");
    EXPECT_EQ(error->getNodes(), "a, b");
    expectRange(*error, {{5, 3}, {5, 7}});
}

// Reporting the same error twice keeps it twice, between other errors as well as next to them in
// order. The reporter neither sorts nor merges.
TEST(ErrorReporterTest, KeepsReportOrderAndDuplicates)
{
    ErrorReporter reporter;
    EXPECT_TRUE(reporter.getErrors().empty());
    const auto first = Error::create(SyntaxError::InvalidSyntax, 1, 1, "a");
    const auto second = VariableNotFound::create(2, 2, "a", "x");
    reporter.reportError(first);
    reporter.reportError(second);
    reporter.reportError(first);
    const Errors expected{first, second, first};
    // Shared pointers compare by address, so the list must hold the very objects that were
    // reported, not copies.
    EXPECT_EQ(reporter.getErrors(), expected);
}

// Records which visit operation an error picked.
class RecordingVisitor : public ErrorVisitor {
public:
    // Each operation returns its own word, so the result of accept is enough to tell which one
    // ran, and the visitor needs no state.
    std::string visitError(const Error&) override { return "error"; }
    std::string visitCycleFoundError(const CycleFoundError&) override { return "cycle"; }
    std::string visitStringParameterError(const StringParameterError&) override
    {
        return "string parameter";
    }
};

// Holding the errors as pointers to Error hides the concrete class from the caller, so the choice
// has to come from the virtual accept.
TEST(ErrorVisitorTest, AcceptDispatchesOnTheDynamicClass)
{
    RecordingVisitor visitor;
    const std::shared_ptr<Error> missing = MissingAssignmentError::create(1, 1, "s", "a");
    const std::shared_ptr<Error> cycle = CycleFoundError::create(methodToken, "s", "M", "n");
    // The code belongs to VariableNotFound, but the object is a plain Error. The class picks the
    // operation, not the code.
    const std::shared_ptr<Error> plain = Error::create(SemanticError::VariableNotFound, 1, 1, "s");
    const std::shared_ptr<Error> generic = StringParameterError::create(5, 1, 1, "s", "p");
    EXPECT_EQ(missing->accept(visitor), "string parameter");
    EXPECT_EQ(cycle->accept(visitor), "cycle");
    EXPECT_EQ(plain->accept(visitor), "error");
    EXPECT_EQ(generic->accept(visitor), "string parameter");
}

} // namespace
} // namespace velmora
