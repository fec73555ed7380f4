// ModelDeclaration: names, symbols and lookups along bases and traits, declarations,
// initializability, needsNoAssignment, unbind, and termination of every walk on cyclic bases.

#include "DeclarationBuilders.h"
#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TopologicalPath.h"
#include "velmora/TraitImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace velmora {
namespace {

using test::assignment;
using test::declaration;
using test::document;
using test::model;
using test::retyping;

// Only the name matters to the lookups, so the qualifier, parameters and return type stay empty.
// The node counts as valid until a test calls setValid(false).
MethodDeclPtr method(const std::string& name)
{
    return MethodDeclaration::create(Token::none(), Token::identifier(name), {}, {});
}

// Models linked in code as the analysis would link them; all are unbound at the end
// so that cyclic links are released.
class Models : public ::testing::Test {
public:
    ~Models() override
    {
        for (const auto& m : m_models) {
            m->unbind();
        }
    }

    // Does the linking that the lookups depend on: traits and assignments get their owner, and
    // assignments enter the symbol map. Other members, such as methods, get neither, so a test
    // that needs a method in the symbol map registers it itself. It is public because the build
    // functions in the case tables call it through a Models reference.
    ModelDeclPtr make(const std::string& name, const std::vector<NodePtr>& members = {},
                      const std::vector<TraitImplPtr>& traits = {})
    {
        auto m = ModelDeclaration::create(Token::none(), Token::identifier(name), Token::none(), {},
                                          {}, traits, {}, members);
        m_models.push_back(m);
        for (const auto& trait : traits) {
            trait->setOwningModel(m);
        }
        for (const auto& member : members) {
            if (const auto a = member->asVarAssignment()) {
                a->setOwningModel(m);
                // The key is the whole joined path, so a member written a.b is registered under
                // "a.b" and not under "a" or "b".
                m->registerSymbol(a->getName(), a);
            }
        }
        return m;
    }

    // A "with" line naming `trait`, bound to it; unbound without a trait model.
    static TraitImplPtr traitOf(const ModelDeclPtr& trait)
    {
        auto impl = TraitImpl::create(test::path(trait ? trait->getName() : "Unknown"));
        impl->setTraitModel(trait);
        return impl;
    }

    // Declaration `target is <model>` with its type bound.
    static VarAssignPtr typedBy(const std::string& target, const TypePtr& type)
    {
        // The type is dereferenced for its name and must not be null. For a model this is the
        // dotted type name, because the call goes through a TypePtr.
        auto a = declaration(target, type->getName());
        a->setType(type);
        return a;
    }

private:
    // A list rather than a map by name, so the many models called C in one test are all kept and
    // unbound.
    std::vector<ModelDeclPtr> m_models;
};

TEST(ModelNames, FullNameWithEverySeparatorAlsoAfterUnbind)
{
    const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
        {{"Physics3D", "Bodies"}, ".", "Physics3D.Bodies.RigidBody"},
        {{"Physics3D", "Bodies"}, "_", "Physics3D_Bodies_RigidBody"},
        {{"Physics3D", "Bodies"}, "::", "Physics3D::Bodies::RigidBody"},
        {{"Math"}, "::", "Math::RigidBody"},
        {{}, ".", "RigidBody"},
        {{}, "::", "RigidBody"},
    };
    // The model must answer with its full name in three states: bound, after its document is
    // unbound, and after its own unbind. Physics3D and Bodies with "::" have to give
    // Physics3D::Bodies::RigidBody each time.
    for (const auto& [space, separator, expected] : cases) {
        const auto m = model("RigidBody");
        const auto doc = document(space, {m});
        m->setOwningDocument(doc);
        EXPECT_EQ(m->getFullName(separator), expected) << "bound, " << separator;
        // Unbinding the document reaches the models it contains and clears their link back to it.
        // From here on the namespace can only come from what the model itself has kept.
        doc->unbind();
        EXPECT_EQ(m->getOwningDocument(), nullptr);
        EXPECT_EQ(m->getFullName(separator), expected) << "after unbind, " << separator;
        // There is no document left at this point, so this unbind must not replace the kept
        // namespace with an empty one.
        m->unbind();
        EXPECT_EQ(m->getFullName(separator), expected) << "after a second unbind, " << separator;
    }
    EXPECT_EQ(model("RigidBody")->getFullName("::"), "RigidBody") << "never bound";
}

TEST(ModelNames, PlainNameAndTypeName)
{
    const auto m = model("RigidBody");
    m->setOwningDocument(document({"Physics3D", "Bodies"}));
    const TypePtr asType = m;
    EXPECT_EQ(m->getName(), "RigidBody");
    EXPECT_EQ(m->getNameToken().text, "RigidBody");
    EXPECT_EQ(asType->getName(), "Physics3D.Bodies.RigidBody");
    EXPECT_EQ(m->getTypeName(), "Physics3D.Bodies.RigidBody");
    EXPECT_EQ(asType->getUnderscoredName(), "Physics3D_Bodies_RigidBody");
    // A document created without a file name reports "<no file>", while a model that has no
    // document reports an empty string.
    EXPECT_EQ(m->getSourceId(), "<no file>");
    EXPECT_EQ(model("Free")->getSourceId(), "");
}

TEST(ModelNames, Qualifiers)
{
    // Const or trait sits in the one qualifier token, so a model has at most one of them. External
    // is a separate token and can be combined with either, here with const.
    const auto external = ModelDeclaration::create(
        Token::keyword(TokenType::Const), Token::identifier("M"),
        Token::keyword(TokenType::External), test::path("Engine.Body"), {}, {}, {}, {});
    EXPECT_TRUE(external->isConst());
    EXPECT_FALSE(external->isTrait());
    EXPECT_TRUE(external->isExternal());
    EXPECT_EQ(external->getQualifier().kind, TokenType::Const);
    EXPECT_EQ(external->getExtendsSegments().size(), 2u);
    const auto trait = model("T", {}, Token::keyword(TokenType::Trait));
    EXPECT_TRUE(trait->isTrait());
    EXPECT_FALSE(trait->isConst());
    EXPECT_FALSE(trait->isExternal());
}

TEST(ModelContent, AddersAndRemoveInvalidMembers)
{
    const auto a = declaration("a", "Real");
    const auto b = declaration("b", "Real");
    const auto c = declaration("c", "Real");
    const auto m = model("M", {a});
    m->addMembers({b, c});
    m->addAnnotation(Annotation::create(Token::identifier("k"), test::numberConstant("1")));
    EXPECT_EQ(m->getMembers(), (std::vector<NodePtr>{a, b, c}));
    EXPECT_EQ(m->getAnnotations().size(), 1u);
    // Marking a member invalid does not take it out of the list; only removeInvalidMembers does,
    // and the rest keep their order.
    b->setValid(false);
    m->removeInvalidMembers();
    EXPECT_EQ(m->getMembers(), (std::vector<NodePtr>{a, c}));
}

TEST(ModelContent, RemovedInvalidMembersReleaseTheirLinksIntoTheTree)
{
    const auto member = declaration("cube", "Nowhere");
    const auto document = test::document({}, {});
    // The model is watched through a weak pointer, which does not keep it alive. Once the inner
    // scope ends, the removed member's owner link is the only thing here that could still hold the
    // model, so expiry shows that removal cleared that link. The member itself outlives the model
    // through the local variable.
    std::weak_ptr<ModelDeclaration> watched;
    {
        const auto m = model("Scene", {member});
        member->setOwningModel(m);
        member->setOwningDocument(document);
        watched = m;
        member->setValid(false);
        m->removeInvalidMembers();
        EXPECT_TRUE(m->getMembers().empty());
    }
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(member->getOwningModel());
}

TEST_F(Models, RegisterSymbolKeepsTheFirstAndHasSymbolFollowsBases)
{
    const auto first = declaration("x", "Real");
    const auto base = make("Base");
    const auto derived = make("Derived");
    derived->setBaseModel(base);
    base->registerSymbol("x", first);
    // The name is already taken, so this second declaration is ignored and the lookup below still
    // gives the Real one.
    base->registerSymbol("x", declaration("x", "Int"));
    EXPECT_EQ(derived->findAssignmentBySegments(test::path("x"), 0, 0), first);
    EXPECT_TRUE(derived->hasSymbol("x"));
    EXPECT_FALSE(base->hasSymbol("y"));
    // Lookups go from derived to base and not back, so a symbol registered here stays invisible to
    // Base.
    derived->registerSymbol("y", first);
    EXPECT_FALSE(base->hasSymbol("y"));
    base->addExtendedSymbol("a.b");
    EXPECT_TRUE(derived->hasExtendedSymbol("a.b"));
    // Extended symbols are compared as whole names; "a" is not found as the beginning of "a.b".
    EXPECT_FALSE(base->hasExtendedSymbol("a"));
}

TEST_F(Models, FindAssignmentBySegments)
{
    const auto ab = assignment("a.b", test::numberConstant("1"));
    const auto own = declaration("x", "Real");
    const auto fromTrait = declaration("y", "Real");
    const auto fromBase = declaration("y", "Int");
    const auto fromTraitBase = declaration("t", "Real");
    const auto fromTraitsTrait = declaration("u", "Real");
    const auto emptyNamed = declaration("e", "Real");

    const auto base = make("Base", {ab, fromBase});
    const auto traitBase = make("TraitBase", {fromTraitBase});
    const auto traitsTrait = make("TraitsTrait", {fromTraitsTrait});
    const auto trait = make("Trait", {fromTrait}, {traitOf(traitsTrait)});
    // The unbound trait comes first so that the lookup has to step over it to reach the bound one.
    const auto m = make("M", {own}, {traitOf(nullptr), traitOf(trait)});
    // Registered by hand because make enters only assignments. The name is then found, but what it
    // refers to is a method, and the result must be null.
    m->registerSymbol("f", method("f"));
    // An entry under the empty name makes it visible when a token range joins to nothing.
    m->registerSymbol("", emptyNamed);
    m->setBaseModel(base);
    trait->setBaseModel(traitBase);

    const auto tokens = test::path("q.a.b");
    // First and last are inclusive indexes into the tokens. In q, a, b the range 1 to 2 joins to
    // "a.b"; M and its trait do not have it, so Base supplies it. The order is own symbols, then
    // each trait with its base chain, then the base, which is why y comes from Trait although Base
    // also has one. Range 3 to 2 is empty and looks up the empty name.
    const std::vector<
        std::tuple<std::string, std::vector<Token>, std::size_t, std::size_t, VarAssignPtr>>
        cases = {
            {"own symbol", test::path("x"), 0, 0, own},
            {"joined path through the base", tokens, 1, 2, ab},
            {"a trait comes before the base", test::path("y"), 0, 0, fromTrait},
            {"the trait's base chain", test::path("t"), 0, 0, fromTraitBase},
            {"not the trait's own traits", test::path("u"), 0, 0, nullptr},
            {"a method is no assignment", test::path("f"), 0, 0, nullptr},
            {"first after last looks up the empty name", tokens, 3, 2, emptyNamed},
            {"an empty token list looks up the empty name",
             {},
             0,
             static_cast<std::size_t>(-1),
             emptyNamed},
            {"a last index past the end is cut", tokens, 1, 7, ab},
            {"unknown", tokens, 0, 2, nullptr},
        };
    for (const auto& [description, segments, first, last, expected] : cases) {
        EXPECT_EQ(m->findAssignmentBySegments(segments, first, last), expected) << description;
    }
}

TEST(ModelSegmentRanges, CountTheTokensJoinedIntoTheName)
{
    const auto tokens = test::path("q.a.b");
    // The size is last minus first plus one, after last is cut to the final token. For three
    // tokens, 1 to 7 becomes 1 to 2 and gives 2, and 2 to 7 becomes 2 to 2 and gives 1.
    const std::vector<std::tuple<std::string, std::size_t, std::size_t, std::size_t>> cases = {
        {"one token", 1, 1, 1},
        {"two tokens", 1, 2, 2},
        {"a last index past the end is cut", 1, 7, 2},
        {"one token at the end, cut", 2, 7, 1},
        {"first after last", 2, 1, 0},
        {"first past the end", 3, 5, 0},
    };
    for (const auto& [description, first, last, expected] : cases) {
        EXPECT_EQ(ModelDeclaration::segmentRangeSize(tokens, first, last), expected) << description;
    }
    // An empty list has no final index to cut to, and an unsigned size of 0 minus 1 would wrap
    // round, so this needs its own check.
    EXPECT_EQ(ModelDeclaration::segmentRangeSize({}, 0, 0), 0u);
}

// A model searches dotted names when a symbol map on its base chain, or on the base chain of
// one of its bound traits, holds one; only then can findAssignmentBySegments find a name of two
// or more segments.
TEST_F(Models, SearchesDottedNamesAlongBasesAndTraits)
{
    const auto dotted = [this](const std::string& name) {
        return make(name, {assignment("a.b", test::numberConstant("1"))});
    };
    const auto plain = [this](const std::string& name) {
        return make(name, {declaration("x", "Real")});
    };
    const auto withBase = [this](const std::string& name, const ModelDeclPtr& base,
                                 const std::vector<TraitImplPtr>& traits = {}) {
        auto m = make(name, {declaration("y", "Real")}, traits);
        m->setBaseModel(base);
        return m;
    };
    const auto traitsBase = dotted("TraitsBase");
    const auto trait = withBase("Trait", traitsBase);
    // TraitsTrait has no dotted name of its own; it reaches one only through its trait Deep. A
    // model using TraitsTrait is thus two trait steps away, which is one more than the lookup
    // follows.
    const auto traitsTrait = make("TraitsTrait", {}, {traitOf(dotted("Deep"))});

    const std::vector<std::tuple<std::string, ModelDeclPtr, bool>> cases = {
        {"own symbol map", dotted("Own"), true},
        {"no dotted name anywhere", withBase("Plain", plain("PlainBase")), false},
        {"on the base chain", withBase("Derived", withBase("Middle", dotted("Root"))), true},
        {"on a trait's base chain", make("WithTrait", {}, {traitOf(trait)}), true},
        {"a base model's trait", withBase("OverTrait", make("Base", {}, {traitOf(trait)})), true},
        {"not the traits of a trait", make("WithTraitsTrait", {}, {traitOf(traitsTrait)}), false},
        {"an unbound trait", make("Unbound", {}, {traitOf(nullptr)}), false},
    };
    for (const auto& [description, model, expected] : cases) {
        // The flag and the real lookup are held to the same expected value. If the flag were false
        // where the lookup finds something, code that skips the search on false would miss that
        // assignment.
        EXPECT_EQ(model->searchesDottedNames(), expected) << description;
        EXPECT_EQ(model->findAssignmentBySegments(test::path("a.b"), 0, 1) != nullptr, expected)
            << description;
    }
}

TEST_F(Models, MemberLookups)
{
    const auto ax = assignment("a.x", test::numberConstant("1"));
    const auto f = method("f");
    const auto y = declaration("y", "Real");
    const auto g = method("g");
    const auto z = declaration("z", "Real");
    const auto traitK = method("k");
    const auto h = method("h");
    const auto w = declaration("w", "Int");
    const auto baseK = method("k");
    const auto traitBaseMethod = method("tb");

    const auto traitBase = make("TraitBase", {traitBaseMethod});
    const auto trait = make("Trait", {g, z, traitK});
    trait->setBaseModel(traitBase);
    const auto base = make("Base", {h, w, baseK});
    // The name k exists as a method in both the trait and the base, but not in M itself, so the
    // lookups below show which of the two they prefer.
    const auto m = make("M", {ax, f, y}, {traitOf(trait)});
    m->setBaseModel(base);

    // findMember compares the last segment of a path, so a.x is found as "x" and not as "a". It
    // follows bases but not traits: g is missing, and k comes from the base.
    const std::vector<std::tuple<std::string, NodePtr>> findMemberCases = {
        {"x", ax}, {"f", f},     {"y", y},       {"h", h},
        {"w", w},  {"k", baseK}, {"g", nullptr}, {"a", nullptr},
    };
    for (const auto& [name, expected] : findMemberCases) {
        EXPECT_EQ(m->findMember(name), expected) << "findMember " << name;
    }

    // Methods are also searched in traits and their bases, before the model's own base, so k now
    // comes from the trait and tb from the trait's base. Assignments are not searched in traits,
    // so z gives null although Trait declares it. A name found with the wrong kind, such as x as a
    // method, gives null as well.
    const std::vector<std::tuple<std::string, NodeType, NodePtr>> ofKindCases = {
        {"f", NodeType::MethodDeclaration, f},
        {"g", NodeType::MethodDeclaration, g},
        {"k", NodeType::MethodDeclaration, traitK},
        {"tb", NodeType::MethodDeclaration, traitBaseMethod},
        {"h", NodeType::MethodDeclaration, h},
        {"x", NodeType::MethodDeclaration, nullptr},
        {"x", NodeType::VarAssignment, ax},
        {"w", NodeType::VarAssignment, w},
        {"z", NodeType::VarAssignment, nullptr},
        {"f", NodeType::VarAssignment, nullptr},
        {"y", NodeType::Annotation, nullptr},
        {"y", NodeType::ModelDeclaration, nullptr},
    };
    for (const auto& [name, kind, expected] : ofKindCases) {
        EXPECT_EQ(m->findMemberOfKind(name, kind), expected)
            << name << " of kind " << static_cast<int>(kind);
    }

    EXPECT_EQ(m->findDeclaredAttribute("y"), y);
    EXPECT_EQ(m->findDeclaredAttribute("w"), w);
    EXPECT_EQ(m->findDeclaredAttribute("x"), nullptr) << "a.x is no single-name declaration";
    EXPECT_EQ(m->findDeclaredAttribute("z"), nullptr) << "traits are not searched";
    // The assignment p gives a value but no type, so it declares no attribute.
    EXPECT_EQ(
        make("Plain", {assignment("p", test::numberConstant("1"))})->findDeclaredAttribute("p"),
        nullptr);
}

TEST_F(Models, AllDeclarationsBaseFirst)
{
    const auto ax = declaration("x", "Real");
    const auto by = declaration("y", "Int");
    const auto base = make("A", {ax, assignment("v", test::numberConstant("1"))});
    // Only by qualifies here: the retyping of x declares nothing new, p.q has two segments, and f
    // is a method. The base's v is left out too, because it only assigns a value.
    const auto derived =
        make("B", {by, retyping("x", "Int"), declaration("p.q", "Real"), method("f")});
    derived->setBaseModel(base);
    EXPECT_EQ(derived->getAllDeclarations(), (std::vector<VarAssignPtr>{ax, by}));

    const auto repeated = declaration("x", "Real");
    const auto again = make("C", {repeated});
    again->setBaseModel(base);
    // Names are not merged, so a caller may meet the same name twice, with the base's entry first.
    EXPECT_EQ(again->getAllDeclarations(), (std::vector<VarAssignPtr>{ax, repeated}))
        << "both entries stay";
}

TEST_F(Models, Initializable)
{
    const auto plain =
        make("Plain", {declaration("a", "T"), assignment("b", test::numberConstant("1"))});
    const auto dotted = make("Dotted", {declaration("a.b", "T")});
    const auto inner = declaration("c", "T");
    const auto block = assignment("a", nullptr, {inner});
    // The parent link marks c as declared inside the block of a, not directly in the model.
    inner->setParentAssignment(block);
    const auto nested = make("Nested", {block});
    const auto derived = make("Derived");
    // Derived has no members of its own, so the false result below can only come from the dotted
    // declaration in its base.
    derived->setBaseModel(dotted);

    EXPECT_TRUE(plain->isInitializable());
    EXPECT_FALSE(dotted->isInitializable());
    EXPECT_FALSE(nested->isInitializable());
    EXPECT_FALSE(derived->isInitializable());
}

TEST_F(Models, NeedsNoAssignment)
{
    const auto empty = make("Empty");
    const auto real = PrimitiveType::create(PrimitiveKind::Real);
    const auto withValue = make("WithValue", {typedBy("v", empty)});
    // Empty on its own needs no assignment, so the value on v is the single reason why WithValue
    // does. Later cases use it as a base, a trait and an attribute type to show that the need
    // carries over.
    withValue->getMembers().front()->asVarAssignment()->setValue(test::numberConstant("1"));

    using Build = std::function<ModelDeclPtr(Models&)>;
    // Each case holds a function instead of a finished model, so the model is built in the running
    // fixture and unbound with it. Each case differs from a passing model in one respect, so that
    // the expected result has one cause.
    const std::vector<std::tuple<std::string, Build, bool>> cases = {
        {"no members, traits or base", [](Models& t) { return t.make("C"); }, true},
        {"invalid",
         [](Models& t) {
             auto m = t.make("C");
             m->setValid(false);
             return m;
         },
         false},
        {"attribute of a complete model",
         [&](Models& t) { return t.make("C", {typedBy("p", empty)}); }, true},
        {"attribute with a value",
         [&](Models& t) {
             auto a = typedBy("p", empty);
             a->setValue(test::numberConstant("1"));
             return t.make("C", {a});
         },
         false},
        {"attribute with a nested block",
         [&](Models& t) {
             auto a = VarAssignment::create(test::path("p"), Token::keyword(TokenType::Is),
                                            test::path("Empty"), {},
                                            {assignment("q", test::numberConstant("1"))}, nullptr);
             a->setType(empty);
             return t.make("C", {a});
         },
         false},
        {"attribute with an unbound type",
         [](Models& t) { return t.make("C", {declaration("p", "Nowhere")}); }, false},
        {"attribute of a primitive type",
         [&](Models& t) { return t.make("C", {typedBy("p", real)}); }, false},
        {"attribute typed through its target declaration",
         [&](Models& t) {
             // The assignment has no type itself; Empty is found through the declaration it
             // targets.
             auto a = assignment("p");
             a->setTargetDeclarations({typedBy("p", empty)});
             return t.make("C", {a});
         },
         true},
        {"attribute of a model that needs a value",
         [&](Models& t) { return t.make("C", {typedBy("p", withValue)}); }, false},
        {"invalid member",
         [&](Models& t) {
             auto f = method("f");
             f->setValid(false);
             return t.make("C", {f});
         },
         false},
        {"valid method", [](Models& t) { return t.make("C", {method("f")}); }, true},
        {"valid base that needs a value",
         [&](Models& t) {
             auto m = t.make("C");
             m->setBaseModel(withValue);
             return m;
         },
         false},
        {"invalid base is ignored",
         [&](Models& t) {
             // The Real attribute would make a valid base fail, so the true result shows that an
             // invalid base is not examined.
             auto base = t.make("InvalidBase", {typedBy("v", real)});
             base->setValid(false);
             auto m = t.make("C");
             m->setBaseModel(base);
             return m;
         },
         true},
        {"value two bases down",
         [&](Models& t) {
             auto middle = t.make("Middle");
             middle->setBaseModel(withValue);
             auto m = t.make("C");
             m->setBaseModel(middle);
             return m;
         },
         false},
        {"value below an invalid base is ignored",
         [&](Models& t) {
             // Skipping the invalid base also skips what lies beyond it, so WithValue is not
             // reached.
             auto invalidBase = t.make("InvalidBase");
             invalidBase->setValid(false);
             invalidBase->setBaseModel(withValue);
             auto m = t.make("C");
             m->setBaseModel(invalidBase);
             return m;
         },
         true},
        {"trait that needs a value",
         [&](Models& t) { return t.make("C", {}, {traitOf(withValue)}); }, false},
        {"invalid trait implementation",
         [&](Models& t) {
             // Empty would pass as a trait, so the failure comes from the invalid implementation
             // line. This differs from an invalid base, which is ignored.
             auto impl = traitOf(empty);
             impl->setValid(false);
             return t.make("C", {}, {impl});
         },
         false},
        {"unbound trait model", [](Models& t) { return t.make("C", {}, {traitOf(nullptr)}); },
         true},
    };
    for (const auto& [description, build, expected] : cases) {
        EXPECT_EQ(build(*this)->needsNoAssignment(), expected) << description;
    }
}

TEST(ModelUnbind, ReleasesLinksAndKeepsNameAndExtendedSymbols)
{
    const auto attribute = declaration("x", "Real");
    const auto annotation = Annotation::create(Token::identifier("k"), test::numberConstant("1"));
    const auto trait = TraitImpl::create(test::path("T"));
    const auto m =
        ModelDeclaration::create(Token::none(), Token::identifier("M"), Token::none(),
                                 test::path("Base"), {annotation}, {trait}, {}, {attribute});
    const auto doc = document({"Robotics"}, {m});
    const auto base = model("Base");
    m->setOwningDocument(doc);
    m->setBaseModel(base);
    m->registerSymbol("x", attribute);
    m->addExtendedSymbol("x.y");
    attribute->setOwningModel(m);
    annotation->setOwningModel(m);
    trait->setOwningModel(m);
    // The path is to be the sole owner of this node, so the local pointer is reset once the path
    // has been stored in the model.
    auto pathNode = declaration("only.held.by.the.path", "Real");
    const std::weak_ptr<Node> watched = pathNode;
    m->setSortedAssignments({TopologicalPath::create(pathNode)});
    pathNode.reset();
    // Checks that the path really holds the node. Without this, the expiry expected after unbind
    // could have happened earlier and would show nothing.
    ASSERT_FALSE(watched.expired());

    m->unbind();

    EXPECT_EQ(m->getOwningDocument(), nullptr);
    EXPECT_EQ(m->getBaseModel(), nullptr);
    EXPECT_EQ(attribute->getOwningModel(), nullptr);
    EXPECT_EQ(annotation->getOwningModel(), nullptr);
    EXPECT_EQ(trait->getOwningModel(), nullptr);
    EXPECT_TRUE(watched.expired());
    // The list keeps its entry; what unbind releases is the node held inside the path.
    EXPECT_EQ(m->getSortedAssignments().size(), 1u);
    EXPECT_FALSE(m->hasSymbol("x"));
    // Extended symbols survive while the symbol map is emptied: they are plain names and hold no
    // nodes.
    EXPECT_TRUE(m->hasExtendedSymbol("x.y"));
    EXPECT_EQ(m->getFullName("::"), "Robotics::M");
    EXPECT_EQ(m->getMembers().size(), 1u);
}

// Model text that the analysis reports as cyclic; every walk must still end.
struct CycleCase {
    std::string description;
    // Returns the model from which the walks start. It has to be built through the given fixture,
    // whose destructor then breaks the cycle.
    std::function<ModelDeclPtr(Models&)> build;
};

std::vector<CycleCase> cycleCases()
{
    return {
        {"A is A",
         [](Models& t) {
             auto a = t.make("A", {declaration("x", "Real")});
             a->setBaseModel(a);
             return a;
         }},
        {"A is B, B is C, C is A",
         [](Models& t) {
             auto a = t.make("A", {declaration("x", "Real")});
             auto b = t.make("B", {declaration("y", "Real")});
             auto c = t.make("C");
             a->setBaseModel(b);
             b->setBaseModel(c);
             c->setBaseModel(a);
             return a;
         }},
        {"A with T, T with A",
         [](Models& t) {
             // A's trait line must exist before A, and T can only be made after A. The line is
             // therefore created unbound and bound once T exists, which closes the loop.
             auto toTrait = Models::traitOf(nullptr);
             auto a = t.make("A", {}, {toTrait});
             toTrait->setTraitModel(t.make("T", {}, {Models::traitOf(a)}));
             return a;
         }},
        {"A with A, A is A",
         [](Models& t) {
             auto toItself = Models::traitOf(nullptr);
             auto a = t.make("A", {}, {toItself});
             toItself->setTraitModel(a);
             a->setBaseModel(a);
             return a;
         }},
        {"A0 is A1 ... A11 is A12, A12 is A10",
         [](Models& t) {
             std::vector<ModelDeclPtr> chain{t.make("A0", {declaration("x", "Real")})};
             for (int i = 1; i <= 12; ++i) {
                 chain.push_back(t.make("A" + std::to_string(i)));
                 // The new model is last in the list, so the one before it is at size minus 2 and
                 // gets the new model as its base.
                 chain[chain.size() - 2]->setBaseModel(chain.back());
             }
             // The walk from A0 runs up to A12 and then returns to A10, not to A0. A check that
             // compared only with the starting model would never stop it.
             chain.back()->setBaseModel(chain[10]);
             return chain.front();
         }},
        {"A: next is A",
         [](Models& t) {
             // The cycle runs through an attribute's type and not through a base, so it concerns
             // the check that looks into attribute types. The member is added after make, because
             // its type is the model itself.
             auto a = t.make("A");
             auto next = declaration("next", "A");
             next->setType(a);
             a->addMember(next);
             return a;
         }},
    };
}

TEST_F(Models, EveryWalkEndsOnCycles)
{
    const auto unrelated = make("Unrelated");
    for (const auto& c : cycleCases()) {
        SCOPED_TRACE(c.description);
        const auto a = c.build(*this);
        EXPECT_FALSE(a->hasSymbol("missing"));
        EXPECT_FALSE(a->hasExtendedSymbol("missing"));
        EXPECT_EQ(a->findMember("missing"), nullptr);
        EXPECT_EQ(a->findMemberOfKind("missing", NodeType::MethodDeclaration), nullptr);
        EXPECT_EQ(a->findMemberOfKind("missing", NodeType::VarAssignment), nullptr);
        EXPECT_EQ(a->findDeclaredAttribute("missing"), nullptr);
        EXPECT_EQ(a->findAssignmentBySegments(test::path("missing"), 0, 0), nullptr);
        // The largest case has x in A and y in B, so more than two entries would mean that a model
        // was listed again on a second round.
        EXPECT_LE(a->getAllDeclarations().size(), 2u);
        EXPECT_TRUE(a->isInitializable());
        // The two trait cases have no attributes at all, so false has to come from the cycle
        // itself: a model met again while it is still being checked does not count as complete.
        EXPECT_FALSE(a->needsNoAssignment());
        EXPECT_FALSE(a->isConvertibleTo(unrelated));
        EXPECT_TRUE(a->isConvertibleTo(a));
    }
}

TEST_F(Models, CyclicBasesStillFindTheirMembers)
{
    const auto x = declaration("x", "Real");
    const auto y = declaration("y", "Int");
    const auto a = make("A", {x});
    const auto b = make("B", {y});
    a->setBaseModel(b);
    b->setBaseModel(a);
    // The base comes first, so B's y precedes A's x. B's base is A again, which is already on the
    // walk and is not listed twice.
    EXPECT_EQ(a->getAllDeclarations(), (std::vector<VarAssignPtr>{y, x}));
    EXPECT_EQ(a->findMember("y"), y);
    EXPECT_EQ(b->findMember("x"), x);
    EXPECT_EQ(a->findAssignmentBySegments(test::path("y"), 0, 0), y);
    EXPECT_TRUE(a->hasSymbol("y"));
}

TEST_F(Models, LongCyclicBaseChainsListEveryModelOnce)
{
    // Chains into a cycle, with lead-ins shorter and longer than the first steps of a walk.
    for (const std::size_t leadIn : {0u, 3u, 7u, 8u, 9u, 20u}) {
        SCOPED_TRACE(leadIn);
        std::vector<ModelDeclPtr> chain;
        std::vector<VarAssignPtr> declarations;
        // Builds leadIn + 3 models, each the base of the one before it. With a lead-in of 3 these
        // are A0 to A5, and A5 then gets A3 as its base, so the cycle is A3, A4, A5. With a
        // lead-in of 0 the walk starts on the cycle itself.
        for (std::size_t i = 0; i < leadIn + 3; ++i) {
            declarations.push_back(declaration("m" + std::to_string(i), "Real"));
            chain.push_back(make("A" + std::to_string(i), {declarations.back()}));
            if (i > 0) {
                chain[i - 1]->setBaseModel(chain[i]);
            }
        }
        chain.back()->setBaseModel(chain[leadIn]);
        const auto listed = chain.front()->getAllDeclarations();
        // The sets show that no declaration is missing, whatever the order. They would hide
        // duplicates, so the sizes are compared as well.
        EXPECT_EQ(std::set<VarAssignPtr>(listed.begin(), listed.end()),
                  std::set<VarAssignPtr>(declarations.begin(), declarations.end()));
        EXPECT_EQ(listed.size(), declarations.size());
        // The last model's member is the farthest from the start, so finding it shows that the
        // walk does not stop before the whole cycle is covered.
        EXPECT_EQ(chain.front()->findMember(declarations.back()->getName()), declarations.back());
        EXPECT_FALSE(chain.front()->hasSymbol("missing"));
    }
}

} // namespace
} // namespace velmora
