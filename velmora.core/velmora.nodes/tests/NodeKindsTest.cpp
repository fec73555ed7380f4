// Kinds, typed casts and visitor dispatch of every node class.

#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/ArrayType.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Deletion.h"
#include "velmora/Document.h"
#include "velmora/Import.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/InitializerType.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace velmora {
namespace {

using test::identifierConstant;
using test::numberConstant;

// One row for each node class. The tests below loop over these rows, so a class added here is at
// once checked for its casts, predicates and visitor dispatch.
struct NodeCase {
    std::string name;
    // A factory instead of a finished node, so each test works on a node of its own and no state,
    // such as the valid flag, carries over between tests.
    std::function<NodePtr()> make;
    NodeType kind;
    // The names must be spelled as in allCasts. A misspelled one is never matched, and the test
    // then fails because the real cast answers without being listed.
    std::set<std::string> answeredCasts; // casts that give the node itself
    std::string visit;                   // the one visit operation accept calls
};

// Builds the table anew on each call. The arguments are close to the least each create function
// takes, since only the class of the node matters here and not its content.
std::vector<NodeCase> nodeCases()
{
    // The lambdas capture this token and the path below by value: they run after this function has
    // returned, when references to its locals would dangle.
    const Token plus{TokenType::Plus, "+", 1, 3};
    const std::vector<Token> path = {Token::identifier("a")};
    return {
        {"Document",
         [] { return Document::create("<no file>", {}); },
         NodeType::Document,
         {"asDocument"},
         "visitDocument"},
        {"ModelDeclaration",
         [] {
             // Only the name is given. This class answers asType besides its own cast, as do the
             // InitializerType, PrimitiveType and ArrayType rows further down.
             return ModelDeclaration::create(Token::none(), Token::identifier("M"), Token::none(),
                                             {}, {}, {}, {}, {});
         },
         NodeType::ModelDeclaration,
         {"asModelDeclaration", "asType"},
         "visitModelDeclaration"},
        {"VarAssignment",
         [path] { return VarAssignment::create(path, Token::none(), {}, {}, {}, nullptr); },
         NodeType::VarAssignment,
         {"asVarAssignment"},
         "visitVarAssignment"},
        {"MethodDeclaration",
         [] { return MethodDeclaration::create(Token::none(), Token::identifier("f"), {}, {}); },
         NodeType::MethodDeclaration,
         {"asMethodDeclaration"},
         "visitMethodDeclaration"},
        {"Parameter",
         [path] { return Parameter::create(Token::identifier("p"), path); },
         NodeType::Parameter,
         {"asParameter"},
         "visitParameter"},
        {"OperatorOverload",
         [path] {
             return OperatorOverload::create(Token{TokenType::Minus, "-", 1, 10}, {}, path);
         },
         NodeType::OperatorOverload,
         {"asOperatorOverload"},
         "visitOperatorOverload"},
        {"Import",
         [] { return Import::create(Token::stringLiteral("\"a.vm\""), {}, {}); },
         NodeType::Import,
         {"asImport"},
         "visitImport"},
        {"TraitImpl",
         [path] { return TraitImpl::create(path); },
         NodeType::TraitImpl,
         {"asTraitImpl"},
         "visitTraitImpl"},
        {"Deletion",
         [path] { return Deletion::create(path); },
         NodeType::Deletion,
         {"asDeletion"},
         "visitDeletion"},
        {"BinaryOp",
         [plus] { return BinaryOp::create(numberConstant("1"), numberConstant("2"), plus); },
         NodeType::BinaryOp,
         {"asBinaryOp"},
         "visitBinaryOp"},
        {"Unary",
         [] { return test::negated(numberConstant("1")); },
         NodeType::Unary,
         {"asUnary"},
         "visitUnary"},
        {"Indexing",
         [] { return Indexing::create(identifierConstant("a"), numberConstant("0")); },
         NodeType::Indexing,
         {"asIndexing"},
         "visitIndexing"},
        {"Initializer",
         [] { return Initializer::create({numberConstant("1")}, {}, {}); },
         NodeType::Initializer,
         {"asInitializer"},
         "visitInitializer"},
        {"InitializerType",
         [] { return InitializerType::create(Initializer::create({}, {}, {})); },
         NodeType::InitializerType,
         {"asInitializerType", "asType"},
         "visitInitializerType"},
        {"PrimitiveType",
         [] { return PrimitiveType::create(PrimitiveKind::Real); },
         NodeType::PrimitiveType,
         {"asPrimitiveType", "asType"},
         "visitPrimitiveType"},
        {"ArrayType",
         [] { return ArrayType::createAnonymous(); },
         NodeType::ArrayType,
         {"asArrayType", "asType"},
         "visitArrayType"},
        {"Annotation",
         [] { return Annotation::create(Token::identifier("k"), numberConstant("1")); },
         NodeType::Annotation,
         {"asAnnotation"},
         "visitAnnotation"},
        {"Constant",
         [] { return numberConstant("1"); },
         NodeType::Constant,
         {"asConstant"},
         "visitConstant"},
        {"Array",
         [] { return Array::create({numberConstant("1")}, {}, {}); },
         NodeType::Array,
         {"asArray"},
         "visitArray"},
        {"Call",
         [] { return Call::create(identifierConstant("f"), {}); },
         NodeType::Call,
         {"asCall"},
         "visitCall"},
        {"MemberAccess",
         [] {
             // Two names chained give a.b, whose outermost node is the member access that this row
             // is about.
             return test::identifierChain({"a", "b"});
         },
         NodeType::MemberAccess,
         {"asMemberAccess"},
         "visitMemberAccess"},
    };
}

// The typed casts; each reports whether the cast answered. An answer must be
// the node itself (same owner), which also works for classes only declared here.
using CastCheck = std::function<bool(const NodePtr&)>;

// Turns a pointer to a cast method into a check with one common signature. The casts return
// pointers to different classes, so they could not share a container without this step;
// std::invoke calls the given method on the node.
template <typename Cast>
CastCheck answersWithSelf(Cast cast)
{
    return [cast](const NodePtr& node) {
        const auto result = std::invoke(cast, *node);
        // An empty answer is no failure here. It is only reported, and the caller decides from the
        // row whether the cast should have answered.
        if (!result) {
            return false;
        }
        // When neither pointer orders before the other, both share one control block. A cast that
        // returned a separately owned object fails here, yet true is still returned, so the caller
        // sees only that the cast answered.
        EXPECT_FALSE(result.owner_before(node) || node.owner_before(result));
        return true;
    };
}

// Holds a cast for each node kind plus asType, which spans several classes. The test looks up only
// the names in this list, so a cast left out here goes unchecked even if a row names it. No row
// lists asVarDeclaration, so that cast must come back empty for every node.
std::vector<std::pair<std::string, CastCheck>> allCasts()
{
    return {
        {"asDocument", answersWithSelf(&Node::asDocument)},
        {"asModelDeclaration", answersWithSelf(&Node::asModelDeclaration)},
        {"asVarDeclaration", answersWithSelf(&Node::asVarDeclaration)},
        {"asVarAssignment", answersWithSelf(&Node::asVarAssignment)},
        {"asMethodDeclaration", answersWithSelf(&Node::asMethodDeclaration)},
        {"asParameter", answersWithSelf(&Node::asParameter)},
        {"asConstant", answersWithSelf(&Node::asConstant)},
        {"asBinaryOp", answersWithSelf(&Node::asBinaryOp)},
        {"asUnary", answersWithSelf(&Node::asUnary)},
        {"asArray", answersWithSelf(&Node::asArray)},
        {"asArrayType", answersWithSelf(&Node::asArrayType)},
        {"asMemberAccess", answersWithSelf(&Node::asMemberAccess)},
        {"asCall", answersWithSelf(&Node::asCall)},
        {"asPrimitiveType", answersWithSelf(&Node::asPrimitiveType)},
        {"asType", answersWithSelf(&Node::asType)},
        {"asIndexing", answersWithSelf(&Node::asIndexing)},
        {"asOperatorOverload", answersWithSelf(&Node::asOperatorOverload)},
        {"asAnnotation", answersWithSelf(&Node::asAnnotation)},
        {"asImport", answersWithSelf(&Node::asImport)},
        {"asTraitImpl", answersWithSelf(&Node::asTraitImpl)},
        {"asInitializer", answersWithSelf(&Node::asInitializer)},
        {"asInitializerType", answersWithSelf(&Node::asInitializerType)},
        {"asDeletion", answersWithSelf(&Node::asDeletion)},
    };
}

TEST(NodeKinds, TableCoversEveryClassThatMakesNodes)
{
    // A set, so two rows of the same kind count once and cannot hide a kind that has no row. A new
    // node class needs a row in nodeCases and a higher number below.
    std::set<NodeType> kinds;
    for (const auto& nodeCase : nodeCases()) {
        kinds.insert(nodeCase.kind);
    }
    EXPECT_EQ(kinds.size(), 21u); // all kinds but the reserved VarDeclaration
    EXPECT_EQ(kinds.count(NodeType::VarDeclaration), 0u);
}

// Tries each cast on each node, which catches both errors: a class that does not answer its own
// cast, and one that answers a cast belonging to another class.
TEST(NodeKinds, EveryClassAnswersOnlyItsOwnCasts)
{
    for (const auto& nodeCase : nodeCases()) {
        SCOPED_TRACE(nodeCase.name);
        const NodePtr node = nodeCase.make();
        for (const auto& [castName, answers] : allCasts()) {
            // The cast name is added to the message because the trace above names only the node
            // class.
            EXPECT_EQ(answers(node), nodeCase.answeredCasts.count(castName) == 1) << castName;
        }
    }
}

// Compares each predicate with the kind of the row for all rows, so a predicate must be true for
// its own class and false for the others.
TEST(NodeKinds, KindNumbersAndPredicates)
{
    for (const auto& nodeCase : nodeCases()) {
        SCOPED_TRACE(nodeCase.name);
        const NodePtr node = nodeCase.make();
        EXPECT_EQ(node->getNodeType(), nodeCase.kind);
        // A node starts out valid; the flag changes only through setValid, tested further down.
        EXPECT_TRUE(node->isValid());
        // InitializerType is left out on purpose: it answers asType, but its isType is false. Code
        // that picks out types therefore gets different results from the predicate and from the
        // cast.
        const bool typeNode = nodeCase.kind == NodeType::ModelDeclaration ||
                              nodeCase.kind == NodeType::ArrayType ||
                              nodeCase.kind == NodeType::PrimitiveType;
        EXPECT_EQ(node->isType(), typeNode);
        EXPECT_EQ(node->isArray(), nodeCase.kind == NodeType::Array);
        EXPECT_EQ(node->isConstant(), nodeCase.kind == NodeType::Constant);
        EXPECT_EQ(node->isUnary(), nodeCase.kind == NodeType::Unary);
        EXPECT_EQ(node->isAnnotation(), nodeCase.kind == NodeType::Annotation);
        EXPECT_EQ(node->isModelDeclaration(), nodeCase.kind == NodeType::ModelDeclaration);
        EXPECT_EQ(node->isVarAssignment(), nodeCase.kind == NodeType::VarAssignment);
        EXPECT_EQ(node->isMethodDeclaration(), nodeCase.kind == NodeType::MethodDeclaration);
        EXPECT_EQ(node->isArrayType(), nodeCase.kind == NodeType::ArrayType);
        EXPECT_EQ(node->isMemberAccess(), nodeCase.kind == NodeType::MemberAccess);
        EXPECT_EQ(node->isPrimitiveType(), nodeCase.kind == NodeType::PrimitiveType);
        EXPECT_EQ(node->isOperatorOverload(), nodeCase.kind == NodeType::OperatorOverload);
        EXPECT_EQ(node->isImport(), nodeCase.kind == NodeType::Import);
        EXPECT_EQ(node->isTraitImpl(), nodeCase.kind == NodeType::TraitImpl);
        // No row makes a node of this reserved kind, so the expected answer is the same for all of
        // them.
        EXPECT_FALSE(node->isVarDeclaration());
    }
}

// Pins the number of each kind. Putting a new enumerator between BinaryOp (4) and
// MethodDeclaration (5) without explicit values would shift the later ones and fail here; one
// added after Deletion (21) leaves the present numbers alone.
TEST(NodeKinds, KindNumbersAreFixed)
{
    // Listed by number, with VarDeclaration included: it keeps number 2 although no node of that
    // kind is made.
    const std::vector<std::pair<NodeType, int>> numbers = {
        {NodeType::Document, 0},
        {NodeType::ModelDeclaration, 1},
        {NodeType::VarDeclaration, 2},
        {NodeType::VarAssignment, 3},
        {NodeType::BinaryOp, 4},
        {NodeType::MethodDeclaration, 5},
        {NodeType::Parameter, 6},
        {NodeType::Array, 7},
        {NodeType::ArrayType, 8},
        {NodeType::Constant, 9},
        {NodeType::Call, 10},
        {NodeType::MemberAccess, 11},
        {NodeType::PrimitiveType, 12},
        {NodeType::Unary, 13},
        {NodeType::Indexing, 14},
        {NodeType::OperatorOverload, 15},
        {NodeType::Annotation, 16},
        {NodeType::Import, 17},
        {NodeType::TraitImpl, 18},
        {NodeType::Initializer, 19},
        {NodeType::InitializerType, 20},
        {NodeType::Deletion, 21},
    };
    for (const auto& [kind, number] : numbers) {
        EXPECT_EQ(static_cast<int>(kind), number);
    }
    // Checked while compiling, so an underlying type of another size stops the build before any
    // test runs.
    static_assert(sizeof(NodeType) == 4);
}

// Setting the flag back to true must work too: clearing it is not final. Nothing but the flag is
// touched between the checks.
TEST(NodeKinds, ValidFlagCanBeCleared)
{
    const NodePtr node = numberConstant("1");
    node->setValid(false);
    EXPECT_FALSE(node->isValid());
    node->setValid(true);
    EXPECT_TRUE(node->isValid());
}

// Records every visit operation with the node it was given.
class RecordingVisitor : public NodeVisitor {
public:
    // In call order. A pointer to const void can hold a node of any class and still shares
    // ownership with it, so the owner comparison in the test works and the node stays alive as
    // long as the record.
    std::vector<std::pair<std::string, std::shared_ptr<const void>>> calls;

    // Every operation needs an override here. One that is missing falls back to the base class,
    // which does nothing, and the test would then see no call at all for that class.
    void visitDocument(const DocPtr& n) override { record("visitDocument", n); }
    void visitModelDeclaration(const ModelDeclPtr& n) override
    {
        record("visitModelDeclaration", n);
    }
    // Overridden although no row makes such a node, so that a class that dispatched here by
    // mistake would be recorded under this name.
    void visitVarDeclaration(const VarDeclPtr& n) override { record("visitVarDeclaration", n); }
    void visitVarAssignment(const VarAssignPtr& n) override { record("visitVarAssignment", n); }
    void visitMethodDeclaration(const MethodDeclPtr& n) override
    {
        record("visitMethodDeclaration", n);
    }
    void visitConstant(const ConstantPtr& n) override { record("visitConstant", n); }
    void visitCall(const CallPtr& n) override { record("visitCall", n); }
    void visitMemberAccess(const MemberAccessPtr& n) override { record("visitMemberAccess", n); }
    void visitArray(const ArrayPtr& n) override { record("visitArray", n); }
    void visitUnary(const UnaryPtr& n) override { record("visitUnary", n); }
    void visitBinaryOp(const BinaryOpPtr& n) override { record("visitBinaryOp", n); }
    void visitPrimitiveType(const PrimitiveTypePtr& n) override { record("visitPrimitiveType", n); }
    void visitArrayType(const ArrayTypePtr& n) override { record("visitArrayType", n); }
    void visitParameter(const ParamPtr& n) override { record("visitParameter", n); }
    void visitIndexing(const IndexingPtr& n) override { record("visitIndexing", n); }
    void visitOperatorOverload(const OpOverloadPtr& n) override
    {
        record("visitOperatorOverload", n);
    }
    void visitAnnotation(const AnnotationPtr& n) override { record("visitAnnotation", n); }
    void visitImport(const ImportPtr& n) override { record("visitImport", n); }
    void visitTraitImpl(const TraitImplPtr& n) override { record("visitTraitImpl", n); }
    void visitInitializer(const InitializerPtr& n) override { record("visitInitializer", n); }
    void visitInitializerType(const InitializerTypePtr& n) override
    {
        record("visitInitializerType", n);
    }
    void visitDeletion(const DeletionPtr& n) override { record("visitDeletion", n); }

private:
    // A template because each operation hands over a pointer to a different class; T is deduced,
    // and the class is dropped only when the pointer is stored.
    template <typename T>
    void record(const char* name, const std::shared_ptr<T>& node)
    {
        calls.emplace_back(name, std::shared_ptr<const void>(node));
    }
};

// The single call also shows that accept does not go down into children: the BinaryOp row holds
// two constants, yet only visitBinaryOp may be recorded. Walking the tree is left to the visitor.
TEST(NodeKinds, AcceptCallsExactlyOneVisitOperationWithTheNodeItself)
{
    for (const auto& nodeCase : nodeCases()) {
        SCOPED_TRACE(nodeCase.name);
        const NodePtr node = nodeCase.make();
        RecordingVisitor visitor;
        node->accept(visitor);
        // ASSERT and not EXPECT, since the lines below read the first element and must not run on
        // an empty list.
        ASSERT_EQ(visitor.calls.size(), 1u);
        EXPECT_EQ(visitor.calls[0].first, nodeCase.visit);
        const auto& visited = visitor.calls[0].second;
        // The recorded pointer has lost its class, so identity is checked through the shared
        // owner, as in answersWithSelf. This rules out a copy being passed to the visitor.
        EXPECT_FALSE(visited.owner_before(node) || node.owner_before(visited));
    }
}

// The base class can be created and used as it is, so a visitor needs to override only the
// operations it cares about. Each temporary node lives until its accept call has ended.
TEST(NodeKinds, VisitOperationsDefaultToNothing)
{
    NodeVisitor visitor;
    for (const auto& nodeCase : nodeCases()) {
        EXPECT_NO_THROW(nodeCase.make()->accept(visitor)) << nodeCase.name;
    }
}

} // namespace
} // namespace velmora
