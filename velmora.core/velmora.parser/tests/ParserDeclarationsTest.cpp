// Declarations: what the parser builds for documents, models, assignments, methods,
// operator overloads, imports, annotations and traits.

#include "ParserTestSupport.h"

#include "velmora/Annotation.h"
#include "velmora/Import.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/Segments.h"
#include "velmora/TraitImpl.h"

#include <cstdint>

namespace velmora::test {
namespace {

// Gives a test the single model of a parsed text. Callers often pass a temporary Parsed that is
// gone when the statement ends, so the returned pointer has to keep the model alive by itself. The
// checks in here do not stop the caller, which therefore tests the result with ASSERT_TRUE before
// using it.
ModelDeclPtr onlyModel(const Parsed& parsed)
{
    // EXPECT rather than ASSERT, because a fatal assertion contains a plain return and cannot
    // stand in a function that returns a value.
    EXPECT_TRUE(parsed.errors.empty());
    const auto& members = parsed.document->getMembers();
    EXPECT_EQ(members.size(), 1u);
    // Still reached after a failed size check: an empty document gives null instead of an index
    // out of range, and a document with several members gives its first.
    return members.empty() ? nullptr : members[0]->asModelDeclaration();
}

TEST(ParserDeclarations, EmptyTextAndCommentsGiveAnEmptyDocument)
{
    // The last text holds an indented comment. It must not count as an indented top-level item,
    // which would be reported as 10006.
    for (const char* text : {"", "# only a comment", "\n\n# one\n   # two\n"}) {
        const Parsed parsed = parseText(text, "some/file.velmora");
        EXPECT_TRUE(parsed.errors.empty());
        EXPECT_TRUE(parsed.document->getMembers().empty());
        EXPECT_EQ(parsed.document->getSourceId(), "some/file.velmora");
    }
}

TEST(ParserDeclarations, TopLevelItemsKeepTheirOrder)
{
    const Parsed parsed =
        parseText("import \"a\"\nM\noperator -(a: V) -> V\nx is Real: 1\nN is M\n");
    // Fatal, because recovery from a syntax error can drop a member and the comparison of kinds
    // below would then mislead.
    ASSERT_TRUE(parsed.errors.empty());
    std::vector<NodeType> kinds;
    for (const NodePtr& member : parsed.document->getMembers()) {
        kinds.push_back(member->getNodeType());
    }
    // Members of every kind share one list in source order. The two models, with an operator and a
    // variable between them, would end up side by side if the list were grouped by kind.
    EXPECT_EQ(kinds, (std::vector<NodeType>{NodeType::Import, NodeType::ModelDeclaration,
                                            NodeType::OperatorOverload, NodeType::VarAssignment,
                                            NodeType::ModelDeclaration}));
}

TEST(ParserDeclarations, ModelHeader)
{
    // The body line is needed: a header ending in ":" with no indented item after it is reported
    // as 10003 and the model is dropped.
    const ModelDeclPtr model =
        onlyModel(parseText("trait Body is external Physics3D.Bodies.RigidBody:\n    m: 1\n"));
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->isTrait());
    EXPECT_TRUE(model->isExternal());
    EXPECT_EQ(model->getName(), "Body");
    EXPECT_EQ(segmentsToString(model->getExtendsSegments()), "Physics3D.Bodies.RigidBody");

    // Without ":" a header needs no body, and without "is" the model has no parent segments.
    const ModelDeclPtr bare = onlyModel(parseText("const C\n"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->isConst());
    EXPECT_FALSE(bare->isExternal());
    EXPECT_TRUE(bare->getExtendsSegments().empty());
    EXPECT_TRUE(bare->getMembers().empty());
}

TEST(ParserDeclarations, ModelBodyListsKeepSourceOrder)
{
    // Mixes members, traits, annotations and a deletion so that the order within each list is
    // checked apart from the others. For instance, T1 and Lib.T2 have three other items between
    // them, yet are traits 0 and 1.
    const ModelDeclPtr model = onlyModel(parseText("M:\n"
                                                   "    a: 1\n"
                                                   "    with T1\n"
                                                   "    .k: 1\n"
                                                   "    fn f()\n"
                                                   "    delete old\n"
                                                   "    with Lib.T2\n"
                                                   "    b is Real\n"
                                                   "    .l: \"x\"\n"));
    ASSERT_TRUE(model);
    const auto& members = model->getMembers();
    // Only a, f and b count. The "with" lines and the dotted keys go to lists of their own, and
    // the deletion is no member either.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->asVarAssignment()->getName(), "a");
    EXPECT_EQ(members[1]->asMethodDeclaration()->getName(), "f");
    EXPECT_EQ(members[2]->asVarAssignment()->getName(), "b");
    ASSERT_EQ(model->getTraits().size(), 2u);
    EXPECT_EQ(segmentsToString(model->getTraits()[1]->getSegments()), "Lib.T2");
    ASSERT_EQ(model->getAnnotations().size(), 2u);
    EXPECT_EQ(model->getAnnotations()[1]->getKey().text, "l");
}

// One assignment as written in a model body, with what the parser should hold for it. Type and
// value are compared as text, so a part that is absent is expected as an empty string.
struct AssignmentCase {
    const char* line;
    const char* target;
    TokenType keyword;
    // Where the keyword stands on the assignment's line (line 2 of the text); 0 without one.
    std::uint64_t keywordColumn;
    // The segments joined with dots. Brackets are segments too, so "Math.Vec3[]" is expected as
    // "Math.Vec3.[.]".
    const char* type;
    const char* value;
};

class AssignmentForms : public testing::TestWithParam<AssignmentCase> {};

TEST_P(AssignmentForms, HoldTargetKeywordTypeAndValue)
{
    const AssignmentCase& form = GetParam();
    // The four spaces put the assignment's first character in column 5, and the expected columns
    // count from there: in "x is Real" the keyword is in column 7, in "b.c becomes S" in column 9.
    // Changing this indent shifts every non-zero keywordColumn.
    const ModelDeclPtr model = onlyModel(parseText(std::string("M:\n    ") + form.line + "\n"));
    ASSERT_TRUE(model && model->getMembers().size() == 1u);
    const VarAssignPtr assignment = model->getMembers()[0]->asVarAssignment();
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->getName(), form.target);
    const Token keyword = assignment->getKeyword();
    EXPECT_EQ(keyword.kind, form.keyword);
    // Also holds without a keyword: the token's text must then equal what keywordText gives for
    // TokenType::None.
    EXPECT_EQ(keyword.text, keywordText(form.keyword));
    EXPECT_EQ(keyword.line, form.keywordColumn == 0 ? 0u : 2u);
    EXPECT_EQ(keyword.column, form.keywordColumn);
    EXPECT_EQ(segmentsToString(assignment->getTypeSegments()), form.type);
    // A declaration without a value holds a null expression, which is turned into empty text here
    // instead of being dumped.
    EXPECT_EQ(assignment->getValue() ? ExpressionDump::of(assignment->getValue()) : "", form.value);
}

// The rows cover a type alone, a value alone and both together. The last one tells an empty array,
// dumped as "[]", from having no value at all.
INSTANTIATE_TEST_SUITE_P(
    Forms, AssignmentForms,
    testing::Values(AssignmentCase{"x is Real", "x", TokenType::Is, 7, "Real", ""},
                    AssignmentCase{"x: 1", "x", TokenType::None, 0, "", "1"},
                    AssignmentCase{"x is Real: 1", "x", TokenType::Is, 7, "Real", "1"},
                    AssignmentCase{"b.c becomes S", "b.c", TokenType::Becomes, 9, "S", ""},
                    AssignmentCase{"p is Math.Vec3[]: []", "p", TokenType::Is, 7, "Math.Vec3.[.]",
                                   "[]"}));

TEST(ParserDeclarations, ModelQualifierKeepsItsTextAndPlace)
{
    const struct {
        const char* text;
        TokenType kind;
        std::uint64_t column;
    } cases[] = {{"const M:\n    x: 1\n", TokenType::Const, 1},
                 {"trait T:\n    x is Real\n", TokenType::Trait, 1},
                 {"M:\n    x: 1\n", TokenType::None, 0}};
    for (const auto& form : cases) {
        SCOPED_TRACE(form.text);
        const ModelDeclPtr model = onlyModel(parseText(form.text));
        // Being fatal, this leaves the whole test, so later cases do not run once a model is
        // missing.
        ASSERT_TRUE(model);
        const Token qualifier = model->getQualifier();
        EXPECT_EQ(qualifier.kind, form.kind);
        EXPECT_EQ(qualifier.text, keywordText(form.kind));
        EXPECT_EQ(qualifier.line, form.column == 0 ? 0u : 1u);
        EXPECT_EQ(qualifier.column, form.column);
    }
}

TEST(ParserDeclarations, TypeReferenceHoldsBracketTokens)
{
    const ModelDeclPtr model = onlyModel(parseText("M:\n    p is Math.Vec3[]\n"));
    ASSERT_TRUE(model);
    const auto& type = model->getMembers()[0]->asVarAssignment()->getTypeSegments();
    // The four tokens are Math, Vec3, "[" and "]". The dot only separates names and is not kept.
    ASSERT_EQ(type.size(), 4u);
    EXPECT_EQ(type[2].kind, TokenType::LeftBracket);
    EXPECT_EQ(type[3].kind, TokenType::RightBracket);
}

TEST(ParserDeclarations, NestedBlockHoldsAnnotationsAndAssignments)
{
    // Indentation alone closes the blocks: "next" is back at four spaces and so ends both the
    // block of "inner.c" and that of "body".
    const ModelDeclPtr model = onlyModel(parseText("M:\n"
                                                   "    body:\n"
                                                   "        .kvo_x: 1\n"
                                                   "        mass: 2.0\n"
                                                   "        inner.c is T:\n"
                                                   "            d: 3\n"
                                                   "    next: 4\n"));
    ASSERT_TRUE(model && model->getMembers().size() == 2u);
    const VarAssignPtr body = model->getMembers()[0]->asVarAssignment();
    // The ":" of "body" opens a block, so the assignment has nested items in place of a value.
    EXPECT_FALSE(body->getValue());
    ASSERT_EQ(body->getAnnotations().size(), 1u);
    ASSERT_EQ(body->getNestedAssignments().size(), 2u);
    // Index 1 although it is the third line of the block, since the annotation is kept in a
    // separate list. The dotted target stays one name.
    const VarAssignPtr inner = body->getNestedAssignments()[1];
    EXPECT_EQ(inner->getName(), "inner.c");
    ASSERT_EQ(inner->getNestedAssignments().size(), 1u);
    EXPECT_EQ(inner->getNestedAssignments()[0]->getName(), "d");
}

TEST(ParserDeclarations, MethodsAndOperatorOverloads)
{
    // The comma before ")" in "make" is allowed and adds no parameter, so two are expected.
    // Argument lists of calls differ: there a trailing comma is a syntax error.
    const Parsed parsed = parseText("operator *(a: Real, b: Math.Vec3) -> Math.Vec3\n"
                                    "M:\n"
                                    "    static fn make(a: Real, b: V[],) -> M\n"
                                    "    fn noArguments()\n");
    ASSERT_TRUE(parsed.errors.empty());
    const OpOverloadPtr overload = parsed.document->getMembers()[0]->asOperatorOverload();
    ASSERT_TRUE(overload);
    EXPECT_EQ(overload->getOperatorToken().text, "*");
    ASSERT_EQ(overload->getParameters().size(), 2u);
    EXPECT_EQ(segmentsToString(overload->getParameters()[1]->getTypeSegments()), "Math.Vec3");
    EXPECT_EQ(segmentsToString(overload->getReturnTypeSegments()), "Math.Vec3");

    const auto& members = parsed.document->getMembers()[1]->asModelDeclaration()->getMembers();
    const MethodDeclPtr make = members[0]->asMethodDeclaration();
    EXPECT_TRUE(make->isStatic());
    ASSERT_EQ(make->getParameters().size(), 2u);
    EXPECT_EQ(make->getParameters()[1]->getName(), "b");
    EXPECT_EQ(segmentsToString(make->getReturnTypeSegments()), "M");
    const MethodDeclPtr plain = members[1]->asMethodDeclaration();
    EXPECT_FALSE(plain->isStatic());
    EXPECT_TRUE(plain->getParameters().empty());
    // A method without "->" is valid and simply has no return type segments.
    EXPECT_TRUE(plain->getReturnTypeSegments().empty());
}

// An import statement together with the id of the file it stands in, since the resulting path can
// depend on both.
struct ImportCase {
    const char* sourceId;
    const char* text;
    const char* path;
    const char* alias;
    std::size_t annotations;
};

class ImportPaths : public testing::TestWithParam<ImportCase> {};

// A relative path after "@" is joined to the directory of the importing file, which is its source
// id up to the last "/". So "parts/arm.urdf" in "/models/robot/main.velmora" becomes
// "/models/robot/parts/arm.urdf". An id without "/" adds nothing.
TEST_P(ImportPaths, ResolveAgainstTheImportingFile)
{
    const ImportCase& importCase = GetParam();
    const Parsed parsed = parseText(importCase.text, importCase.sourceId);
    ASSERT_TRUE(parsed.errors.empty());
    const auto imports = parsed.document->getImports();
    ASSERT_EQ(imports.size(), 1u);
    // The token is a plain string in both forms, with and without "@".
    EXPECT_EQ(imports[0]->getPathToken().kind, TokenType::String);
    EXPECT_EQ(imports[0]->getPath(), importCase.path);
    EXPECT_EQ(segmentsToString(imports[0]->getAliasSegments()), importCase.alias);
    EXPECT_EQ(imports[0]->getAnnotations().size(), importCase.annotations);
}

// The rows without "@" show that such a path is left as written: "lib/arm.urdf" does not gain the
// "robot/" of its importing file.
INSTANTIATE_TEST_SUITE_P(
    Paths, ImportPaths,
    testing::Values(
        ImportCase{"/models/robot/main.velmora", "import @\"parts/arm.urdf\"\n",
                   "/models/robot/parts/arm.urdf", "", 0},
        ImportCase{"robot/main.velmora", "import @\"arm.urdf\" as Arm\n", "robot/arm.urdf", "Arm",
                   0},
        ImportCase{"main.velmora", "import @\"arm.urdf\"\n", "arm.urdf", "", 0},
        ImportCase{"<no file>", "import @\"arm.urdf\"\n", "arm.urdf", "", 0},
        // An absolute path stays as it is, wherever the importing file lives.
        ImportCase{"./Scene.velmora", "import @\"/opt/robots/kr5.urdf\"\n", "/opt/robots/kr5.urdf",
                   "", 0},
        ImportCase{"/models/robot/main.velmora", "import @\"/opt/kr5.urdf\" as Kr5\n",
                   "/opt/kr5.urdf", "Kr5", 0},
        // Only "/" separates directories; a backslash is part of a POSIX file name.
        ImportCase{"dir\\main.velmora", "import @\"arm.urdf\"\n", "arm.urdf", "", 0},
        ImportCase{"robot/main.velmora", "import \"lib/arm.urdf\"\n", "lib/arm.urdf", "", 0},
        ImportCase{"robot/main.velmora", "import \"a\" as X.Y:\n    .scale: 2\n    .up: \"z\"\n",
                   "a", "X.Y", 2}));

TEST(ParserDeclarations, ImportAnnotationsStandOnLaterLines)
{
    const Parsed parsed = parseText("import \"a\":\n    .scale: 2\n    .up: \"z\"\nM\n");
    ASSERT_TRUE(parsed.errors.empty());
    // The import and M. The unindented M ends the annotation block, and the two annotations do not
    // become document members.
    ASSERT_EQ(parsed.document->getMembers().size(), 2u);
    EXPECT_TRUE(parsed.document->getMembers()[1]->isModelDeclaration());
}

TEST(ParserDeclarations, AnnotationValuesAreLiterals)
{
    // The minus sign belongs to the literal, so "-3" reads as the number -3. Arithmetic such as "1
    // + 2" is refused as an annotation value.
    const ModelDeclPtr model = onlyModel(parseText("M:\n"
                                                   "    .n: -3\n"
                                                   "    .r: 2.5\n"
                                                   "    .s: \"abc\"\n"
                                                   "    .t: true\n"
                                                   "    .m: \"\"\"long\"\"\"\n"));
    ASSERT_TRUE(model);
    const auto& annotations = model->getAnnotations();
    ASSERT_EQ(annotations.size(), 5u);
    EXPECT_DOUBLE_EQ(annotations[0]->asNumber(), -3.0);
    EXPECT_DOUBLE_EQ(annotations[1]->asNumber(), 2.5);
    EXPECT_EQ(annotations[2]->asString(), "abc");
    EXPECT_TRUE(annotations[3]->isTrue());
    EXPECT_TRUE(annotations[4]->isString());
}

TEST(ParserDeclarations, ErrorsCarryTheSourceId)
{
    ErrorReporter reporter;
    Parser::parse("M:\n    $x: 1\n", "models/a.velmora", reporter);
    // Exactly one error: the lexical fault at "$" does not draw a syntax error for the rest of its
    // line.
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    EXPECT_EQ(reporter.getErrors()[0]->getErrorCode(), 10004u);
    EXPECT_EQ(reporter.getErrors()[0]->getSourceId(), "models/a.velmora");
    // Uses the same reporter again. Errors add up over parses, so the missing body here becomes
    // the second entry, and each entry keeps the id of the text it came from.
    Parser::parse("M:\n", "models/b.velmora", reporter);
    ASSERT_EQ(reporter.getErrors().size(), 2u);
    EXPECT_EQ(reporter.getErrors()[1]->getSourceId(), "models/b.velmora");
}

TEST(ParserDeclarations, ParseNeverThrowsOnBadText)
{
    // Texts that break off inside a construct or hold stray characters. Only the absence of an
    // exception is checked; which errors they give does not matter here.
    for (const char* text :
         {"\x01\x02@", "M:\n\t.\n\t\"", "import @", "```", "operator", "M:\n    fn f(a: ,",
          "x is Real: ((((", "M:\n    a.b.c.\n", "const trait M", "\"\"\"open"}) {
        EXPECT_NO_THROW(parseText(text)) << text;
    }
}

} // namespace
} // namespace velmora::test
