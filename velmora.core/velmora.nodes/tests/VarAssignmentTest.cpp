// VarAssignment: names, owners, declared types, nested declarations, clone and unbind.

#include "DeclarationBuilders.h"
#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/PrimitiveType.h"

#include <gtest/gtest.h>

#include <tuple>

namespace velmora {
namespace {

using test::assignment;
using test::declaration;
using test::document;
using test::model;
using test::retyping;
using test::texts;

// a: followed by the nested block `inner`, all inside the model M. The parent link closes a
// cycle, which the destructor releases.
struct NestedBlock {
    ModelDeclPtr owner = model("M");
    // Declared before outer because members are initialised in declaration order and outer's
    // initialiser puts inner in its block. Swapping the two would read inner before it is
    // constructed.
    VarAssignPtr inner;
    VarAssignPtr outer;

    // Reads the member inner, not innerAssignment, once the latter has been moved from. With the
    // default target and an inner "b.c", the inner full name becomes "a.b.c".
    explicit NestedBlock(VarAssignPtr innerAssignment, const std::string& outerTarget = "a")
        : inner(std::move(innerAssignment))
        , outer(assignment(outerTarget, nullptr, {inner}))
    {
        // The child list given at construction leads downwards. The link upwards and the owners
        // are set separately, and the tests on full names and source ids depend on them.
        outer->setOwningModel(owner);
        inner->setParentAssignment(outer);
        inner->setOwningModel(owner);
    }
    // A copy would share the same nodes, and whichever block was destroyed first would unbind them
    // under the other.
    NestedBlock(const NestedBlock&) = delete;
    NestedBlock& operator=(const NestedBlock&) = delete;
    // Unbinding the outer assignment also clears the links of the nested one, so an inner pointer
    // kept longer than its block no longer has a parent or a model.
    ~NestedBlock() { outer->unbind(); }
};

TEST(VarAssignmentNames, NameAndPrefixes)
{
    // The argument of getNamePrefix counts leading segments, it is not an index: 0 gives the empty
    // string, 2 gives "a.b" and 3, the segment count, gives the whole name.
    const auto a = assignment("a.b.c", test::numberConstant("1"));
    EXPECT_EQ(a->getName(), "a.b.c");
    EXPECT_EQ(a->getNamePrefix(0), "");
    EXPECT_EQ(a->getNamePrefix(2), "a.b");
    EXPECT_EQ(a->getNamePrefix(3), "a.b.c");
    EXPECT_TRUE(declaration("x", "Real")->hasTypeSegments());
    EXPECT_FALSE(a->hasTypeSegments());
}

TEST(VarAssignmentNames, FullNamesThroughParents)
{
    // Built innermost first, since the block that holds an assignment takes it at construction.
    // The parent links can be set only once both ends exist.
    const auto c = assignment("c", test::numberConstant("1"));
    const auto b = assignment("b", nullptr, {c});
    const auto a = assignment("a", nullptr, {b});
    c->setParentAssignment(b);
    b->setParentAssignment(a);
    EXPECT_EQ(c->getFullName(), "a.b.c");
    EXPECT_EQ(texts(c->getFullSegments()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a->getFullName(), "a");
    // Parent and child hold each other here, so the chain is released by hand before the locals
    // go.
    a->unbind();
}

// The prefix is the full name less its last segment. For "b.c.d" inside "x.a" the full name is
// "x.a.b.c.d", which leaves "x.a.b.c"; a lone "a" leaves nothing.
TEST(VarAssignmentNames, FullNamePrefix)
{
    EXPECT_EQ(declaration("a.b", "T")->getFullNamePrefix(), "a");
    EXPECT_EQ(declaration("a", "T")->getFullNamePrefix(), "");
    // The temporary block lives to the end of the full expression, so the parent link is still
    // there when inner is asked.
    EXPECT_EQ(NestedBlock(declaration("b", "T")).inner->getFullNamePrefix(), "a");
    EXPECT_EQ(NestedBlock(declaration("b.c", "T")).inner->getFullNamePrefix(), "a.b");
    EXPECT_EQ(NestedBlock(declaration("b.c.d", "T"), "x.a").inner->getFullNamePrefix(), "x.a.b.c");
}

// One row of the table below. An empty expected string means that the assignment has no qualified
// name.
struct QualifiedNameCase {
    std::string description;
    std::vector<std::string> space;
    std::string target;
    bool insideModel;
    std::string separator;
    std::string expected;
};

// The qualified name is the document's namespace segments and the target joined by the separator.
// It is empty when the assignment belongs to a model, has a dotted target or has no document.
TEST(VarAssignmentNames, QualifiedNameOnlyForSingleNamesAtDocumentLevel)
{
    const std::vector<QualifiedNameCase> cases = {
        {"namespaced", {"Robotics", "Arm"}, "x", false, ".", "Robotics.Arm.x"},
        {"registry separator", {"Robotics", "Arm"}, "x", false, "::", "Robotics::Arm::x"},
        {"no namespace", {}, "x", false, ".", "x"},
        {"inside a model", {"Robotics", "Arm"}, "x", true, ".", ""},
        {"dotted target", {"Robotics", "Arm"}, "a.b", false, ".", ""},
    };
    for (const auto& c : cases) {
        const auto a = assignment(c.target, test::numberConstant("1"));
        a->setOwningDocument(document(c.space));
        if (c.insideModel) {
            a->setOwningModel(model("M"));
        }
        EXPECT_EQ(a->getQualifiedName(c.separator), c.expected) << c.description;
    }
    EXPECT_EQ(assignment("x")->getQualifiedName("."), "") << "no owning document";
}

// The source id comes from the assignment's own document first, then from its model's document,
// then through its parent, and is empty when none of these leads to a document.
TEST(VarAssignmentOwners, SourceIdFromDocumentModelOrParent)
{
    const auto doc = document({}, {}, "robot.vm");
    const auto m = model("M");
    m->setOwningDocument(doc);

    // Both routes are open here and give different ids, so the result shows that the own document
    // wins over the model's "robot.vm".
    const auto byDocument = assignment("x");
    byDocument->setOwningDocument(document({}, {}, "other.vm"));
    byDocument->setOwningModel(m);
    EXPECT_EQ(byDocument->getSourceId(), "other.vm");

    const auto byModel = assignment("x");
    byModel->setOwningModel(m);
    EXPECT_EQ(byModel->getSourceId(), "robot.vm");

    NestedBlock block(assignment("y"));
    block.owner->setOwningDocument(doc);
    // With its own model taken away, inner can reach the id only through the parent: inner, outer,
    // owner, doc.
    block.inner->setOwningModel(nullptr);
    EXPECT_EQ(block.inner->getSourceId(), "robot.vm");

    EXPECT_EQ(assignment("x")->getSourceId(), "");
    EXPECT_TRUE(assignment("x")->isTopLevel());
    // An owning model alone is enough to make an assignment not top-level; no parent is set here.
    EXPECT_FALSE(byModel->isTopLevel());
}

TEST(VarAssignmentTypes, DeclaredTypePrefersTheBoundType)
{
    const auto real = PrimitiveType::create(PrimitiveKind::Real);
    const auto integer = PrimitiveType::create(PrimitiveKind::Int);
    const auto inherited = declaration("x", "Real");
    inherited->setType(real);

    // With neither a type of its own nor a target declaration the result is null. Once the target
    // is known, its Real type is taken over.
    const auto plain = assignment("x", test::numberConstant("2"));
    EXPECT_EQ(plain->getDeclaredType(), nullptr);
    plain->setTargetDeclarations({inherited});
    EXPECT_EQ(plain->getDeclaredType(), real);

    // Both sources are present and differ, so Int shows that the assignment's own type comes
    // before the Real of its target.
    const auto retyped = retyping("x", "Int");
    retyped->setTargetDeclarations({inherited});
    retyped->setType(integer);
    EXPECT_EQ(retyped->getDeclaredType(), integer);

    // A target declaration may be a node other than an assignment. A model gives no declared type,
    // and the result is null.
    const auto onModel = assignment("x");
    onModel->setTargetDeclarations({model("NotAnAssignment")});
    EXPECT_EQ(onModel->getDeclaredType(), nullptr);
}

TEST(VarAssignmentTypes, FullTargetDeclarationsOutermostFirst)
{
    NestedBlock block(assignment("b.c"));
    const auto a = declaration("a", "T");
    const auto b = declaration("b", "U");
    const auto c = declaration("c", "Real");
    block.outer->setTargetDeclarations({a});
    block.inner->setTargetDeclarations({b, c});
    // The enclosing assignment's {a} comes before inner's own {b, c}. The nodes are compared by
    // identity, so copies would not pass.
    EXPECT_EQ(block.inner->getFullTargetDeclarations(), (std::vector<NodePtr>{a, b, c}));
}

// A nested declaration needs a type as well as a place inside something: a dotted target or a
// parent. "a is T" lacks the place and "a.b: 3" lacks the type.
TEST(VarAssignmentPredicates, NestedDeclaration)
{
    // The blocks are named locals because the table keeps only their inner pointers; a temporary
    // block would have unbound them, parent link included, before the loop ran.
    const NestedBlock declaredInBlock(declaration("b", "T"));
    const NestedBlock assignedInBlock(assignment("b", test::numberConstant("1")));
    const std::vector<std::tuple<std::string, VarAssignPtr, bool>> cases = {
        {"a.b is T", declaration("a.b", "T"), true},
        {"a.b becomes T", retyping("a.b", "T"), true},
        {"a is T", declaration("a", "T"), false},
        {"a.b: 3", assignment("a.b", test::numberConstant("3")), false},
        {"b is T inside a", declaredInBlock.inner, true},
        {"b: 1 inside a", assignedInBlock.inner, false},
    };
    for (const auto& [text, node, expected] : cases) {
        EXPECT_EQ(node->isNestedDeclaration(), expected) << text;
    }
}

TEST(VarAssignmentPredicates, HasNestedDeclarationAtAnyDepth)
{
    const auto deep = declaration("c", "T");
    const auto middle = assignment("b", nullptr, {deep});
    deep->setParentAssignment(middle);
    // The first child is a plain assignment and middle declares nothing itself, so the search has
    // to go on to the second child and then one level deeper to find "c is T".
    const auto top = assignment("a", nullptr, {assignment("x", test::numberConstant("1")), middle});
    middle->setParentAssignment(top);
    EXPECT_TRUE(top->hasNestedDeclaration());
    EXPECT_FALSE(assignment("a", nullptr, {assignment("x", test::numberConstant("1"))})
                     ->hasNestedDeclaration());
    top->unbind();
}

TEST(VarAssignmentPredicates, ExtendedInBase)
{
    const auto base = model("Base");
    const auto derived = model("Derived");
    derived->setBaseModel(base);
    const auto a = assignment("a.b", test::numberConstant("1"));
    a->setOwningModel(derived);
    // The base model is already linked but has no extended symbols yet. The answer changes as soon
    // as "a.b" is added, so it is not fixed when the owner is set.
    EXPECT_FALSE(a->isExtendedInBase());
    base->addExtendedSymbol("a.b");
    EXPECT_TRUE(a->isExtendedInBase());

    const auto typeModel = model("Inner");
    typeModel->addExtendedSymbol("x.y");
    const auto b = assignment("x.y", test::numberConstant("1"));
    // This owner has no base model, which leaves the target declarations as the only source of a
    // true result.
    b->setOwningModel(model("Other"));
    b->setTargetDeclarations({typeModel, declaration("y", "Real")});
    EXPECT_TRUE(b->isExtendedInBase());
    b->setTargetDeclarations({declaration("x", "Inner"), typeModel});
    EXPECT_FALSE(b->isExtendedInBase()) << "the last target declaration is not asked";

    // There is no owning model to lead to a base, and typeModel extends "x.y", not "a.b", so
    // neither source matches.
    const auto unowned = assignment("a.b");
    unowned->setTargetDeclarations({typeModel, declaration("b", "Real")});
    EXPECT_FALSE(unowned->isExtendedInBase());

    // A nested assignment asks the enclosing assignment's target declarations first; the last
    // of them all is not asked, even when the nested one has none of its own.
    const auto x = declaration("x", "Inner");
    const auto y = declaration("y", "Real");
    // The columns are description, enclosing targets, own targets and result. In the first row the
    // joined list is typeModel, y: y is last and skipped, typeModel is asked and has "x.y". In the
    // second, typeModel is itself the last, so the result is false.
    const std::vector<std::tuple<std::string, std::vector<NodePtr>, std::vector<NodePtr>, bool>>
        nestedCases = {
            {"the enclosing one's model", {typeModel}, {y}, true},
            {"the enclosing one's model is the last", {typeModel}, {}, false},
            {"the enclosing one's model before its last", {typeModel, x}, {}, true},
            {"an own model before the last", {x}, {typeModel, y}, true},
            {"no model", {x}, {y}, false},
        };
    for (const auto& [description, enclosingDeclarations, ownDeclarations, expected] :
         nestedCases) {
        const auto enclosing = assignment("x");
        enclosing->setTargetDeclarations(enclosingDeclarations);
        // The symbol looked up is the full name: "y" inside "x" gives "x.y", the one typeModel
        // extends, while the target alone would not match.
        const auto nested = assignment("y", test::numberConstant("1"));
        nested->setParentAssignment(enclosing);
        nested->setOwningModel(model("Owner"));
        nested->setTargetDeclarations(ownDeclarations);
        EXPECT_EQ(nested->isExtendedInBase(), expected) << description;
        nested->unbind();
    }
    derived->unbind();
}

TEST(VarAssignmentClone, DeepCopyWithSharedBindings)
{
    const auto doc = document({"Robotics"});
    const auto owner = model("M");
    const auto type = PrimitiveType::create(PrimitiveKind::Real);
    const auto nested = assignment("c", test::numberConstant("2"));
    const auto annotation =
        Annotation::create(Token::identifier("unit"), test::stringConstant("\"kg\""));
    const auto original =
        VarAssignment::create(test::path("a.b"), Token::keyword(TokenType::Is), test::path("Real"),
                              {annotation}, {nested}, test::numberConstant("1"));
    annotation->setOwningAssignment(original);
    nested->setParentAssignment(original);
    original->setType(type);
    original->setOwningDocument(doc);
    original->setOwningModel(owner);
    // Gives the original the full name "outer.a.b", so that a parent carried over to the copy
    // would show in its name.
    original->setParentAssignment(assignment("outer"));
    original->setTargetDeclarations({declaration("a", "T")});
    // Marked invalid so that the check on the copy shows the flag is not carried over: a clone
    // starts valid.
    original->setValid(false);

    const auto copy = original->clone();

    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->isValid());
    EXPECT_EQ(texts(copy->getTargetSegments()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(copy->getKeyword().kind, TokenType::Is);
    EXPECT_EQ(texts(copy->getTypeSegments()), (std::vector<std::string>{"Real"}));
    // Type, document and model are the same objects as the original's; the clone shares them and
    // copies only the syntax below it.
    EXPECT_EQ(copy->getType(), type);
    EXPECT_EQ(copy->getOwningDocument(), doc);
    EXPECT_EQ(copy->getOwningModel(), owner);
    EXPECT_TRUE(copy->getTargetDeclarations().empty());
    EXPECT_EQ(copy->getFullName(), "a.b") << "the clone has no parent of its own";

    // An ASSERT, since the lines after it dereference the value and a null would crash the test
    // instead of failing it. The size checks below guard their indexing likewise.
    ASSERT_NE(copy->getValue(), nullptr);
    EXPECT_NE(copy->getValue(), original->getValue());
    EXPECT_EQ(copy->getValue()->getStartToken().text, "1");

    ASSERT_EQ(copy->getAnnotations().size(), 1u);
    EXPECT_NE(copy->getAnnotations()[0], annotation);
    // The copied annotation is a new node, yet its owner is still the original, unlike a nested
    // copy, whose parent is the clone.
    EXPECT_EQ(copy->getAnnotations()[0]->getOwningAssignment(), original);

    ASSERT_EQ(copy->getNestedAssignments().size(), 1u);
    const auto nestedCopy = copy->getNestedAssignments()[0];
    EXPECT_NE(nestedCopy, nested);
    // Shows that the nested copy hangs under the clone: had it kept the original as its parent,
    // the name would be "outer.a.b.c".
    EXPECT_EQ(nestedCopy->getFullName(), "a.b.c");
    EXPECT_NE(nestedCopy->getValue(), nested->getValue());

    // The two trees have separate parent links, so unbinding one does not release the other.
    original->unbind();
    copy->unbind();
}

TEST(VarAssignmentUnbind, DropsLinksAndKeepsSyntax)
{
    const auto value = test::identifierConstant("y");
    const auto annotation = Annotation::create(Token::identifier("k"), test::numberConstant("1"));
    const auto nested = assignment("c", test::numberConstant("2"));
    const auto a =
        VarAssignment::create(test::path("a.b"), Token::none(), {}, {annotation}, {nested}, value);
    const auto owner = model("M");
    a->setOwningDocument(document({}, {}, "m.vm"));
    a->setOwningModel(owner);
    a->setParentAssignment(assignment("p"));
    a->setType(PrimitiveType::create(PrimitiveKind::Int));
    a->setTargetDeclarations({declaration("a", "T")});
    // The value gets a type of its own so that the checks can tell whether unbind goes down into
    // the expression.
    value->setType(PrimitiveType::create(PrimitiveKind::Int));
    annotation->setOwningAssignment(a);
    nested->setParentAssignment(a);
    nested->setOwningModel(owner);

    a->unbind();

    EXPECT_TRUE(a->isTopLevel());
    EXPECT_EQ(a->getSourceId(), "");
    EXPECT_EQ(a->getOwningDocument(), nullptr);
    EXPECT_EQ(a->getType(), nullptr);
    EXPECT_TRUE(a->getTargetDeclarations().empty());
    // Before unbind the parent made this "p.a.b". The target segments are syntax and stay, so the
    // name falls back to them.
    EXPECT_EQ(a->getFullName(), "a.b");
    EXPECT_EQ(a->getName(), "a.b");
    EXPECT_EQ(value->getType(), nullptr);
    EXPECT_EQ(annotation->getOwningAssignment(), nullptr);
    // The nested assignment had its own link to the model, so a null here means unbind was applied
    // to it too, not just to the link between the two.
    EXPECT_EQ(nested->getOwningModel(), nullptr);
    EXPECT_EQ(nested->getFullName(), "c");
    // Value, nested assignments and annotations are syntax: they stay attached, with their own
    // links cleared.
    EXPECT_EQ(a->getValue(), value);
    EXPECT_EQ(a->getNestedAssignments().size(), 1u);
    EXPECT_EQ(a->getAnnotations().size(), 1u);
}

} // namespace
} // namespace velmora
