// Conversion of models (bases and traits, also in cyclic model text) and of brace initializers.

#include "ExpressionBuilders.h"

#include "velmora/ArrayType.h"
#include "velmora/Document.h"
#include "velmora/Initializer.h"
#include "velmora/InitializerType.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Models by name, linked in code as the type-binding passes would link them.
// Every model is unbound at the end so that cyclic links are released.
class ModelConversion : public ::testing::Test {
protected:
    // The destructor body runs before m_models is destroyed, so the models are still reachable
    // through the map while their links are being cut.
    ~ModelConversion() override
    {
        for (const auto& [name, model] : m_models) {
            model->unbind();
        }
    }

    // `name` with the given base (or none) and trait models, all created on first mention.
    ModelDeclPtr model(const std::string& name, const std::string& base = "",
                       const std::vector<std::string>& traits = {},
                       const std::vector<VarAssignPtr>& members = {})
    {
        std::vector<TraitImplPtr> traitImpls;
        for (const auto& traitName : traits) {
            auto trait = TraitImpl::create({Token::identifier(traitName)});
            trait->setTraitModel(get(traitName));
            traitImpls.push_back(trait);
        }
        std::vector<NodePtr> memberNodes(members.begin(), members.end());
        auto declaration =
            ModelDeclaration::create(Token::none(), Token::identifier(name), Token::none(), {}, {},
                                     traitImpls, {}, memberNodes);
        // Stored before the base is looked up, so a base that names this model finds this
        // declaration. The assignment replaces an earlier entry of the same name, but nodes
        // already linked to the earlier model keep that link.
        m_models[name] = declaration;
        if (!base.empty()) {
            declaration->setBaseModel(get(base));
        }
        return declaration;
    }

    // Calls model with a name only, and model calls back here only for bases and traits, so
    // creating an unknown name ends after one step.
    ModelDeclPtr get(const std::string& name)
    {
        const auto found = m_models.find(name);
        return found != m_models.end() ? found->second : model(name);
    }

    // Rebinds an existing model's base, for cycles.
    void setBase(const std::string& name, const std::string& base)
    {
        get(name)->setBaseModel(get(base));
    }

    // An unknown name is created as a bare model, so a misspelt name in a case table compares
    // against a model without links instead of failing.
    bool converts(const std::string& from, const std::string& to)
    {
        return get(from)->isConvertibleTo(get(to));
    }

    std::map<std::string, ModelDeclPtr> m_models;
};

TEST_F(ModelConversion, BasesAndTraits)
{
    model("A", "", {"T"});
    model("B", "A");
    model("C", "B");
    // T2 has to get its base before M names it. If M came first, get would create a bare T2 for
    // M's trait, and this call would replace only the map entry; M would stay linked to the bare
    // one and M to T1 would fail.
    model("T2", "T1");
    model("M", "", {"T2", "Unrelated"});
    model("Other");
    struct Case {
        std::string from;
        std::string to;
        bool converts;
    };
    const std::vector<Case> cases =
        {
            {"A", "A", true},      {"B", "A", true},
            {"A", "B", false}, // a model does not convert to a model derived from it
            {"C", "A", true},      {"A", "C", false},
            {"C", "T", true},                         // a trait implemented by the base's base
            {"M", "T2", true},     {"M", "T1", true}, // a trait's base
            {"T1", "M", false},    {"M", "Unrelated", true},
            {"A", "Other", false}, {"Other", "A", false},
        };
    for (const auto& c : cases) {
        EXPECT_EQ(converts(c.from, c.to), c.converts) << c.from << " -> " << c.to;
    }
}

// Conversion compares nodes, not names. The second A is built outside the fixture so that the
// first one keeps its map entry.
TEST_F(ModelConversion, SameNameIsNotTheSameModel)
{
    const auto first = model("A");
    const auto second = ModelDeclaration::create(Token::none(), Token::identifier("A"),
                                                 Token::none(), {}, {}, {}, {}, {});
    EXPECT_FALSE(first->isConvertibleTo(second));
}

TEST_F(ModelConversion, UnboundTraitModelsAreSkipped)
{
    // No trait model is set, so the walk meets a null link here and has to carry on to the base.
    auto unbound = TraitImpl::create({Token::identifier("Missing")});
    const auto m = ModelDeclaration::create(Token::none(), Token::identifier("M"), Token::none(),
                                            {}, {}, {unbound}, {}, {});
    m->setBaseModel(model("Base"));
    EXPECT_TRUE(m->isConvertibleTo(get("Base")));
    EXPECT_FALSE(m->isConvertibleTo(model("X")));
    // This model is not in the fixture's map, so the destructor does not reach it.
    m->unbind();
}

TEST_F(ModelConversion, CyclesTerminate)
{
    model("Self");
    setBase("Self", "Self"); // "Self is Self:"
    // P exists before Q points to it, and setBase then changes that same P. Calling model("P",
    // "Q") instead would create a new P while Q stayed linked to the old one, and no cycle would
    // form.
    model("P");
    model("Q", "P");
    setBase("P", "Q"); // P is Q, Q is P
    model("TraitLoop", "", {"TraitLoop"});
    model("R", "Q", {"TraitLoop"});
    model("Elsewhere");
    struct Case {
        std::string from;
        std::string to;
        bool converts;
    };
    // R to P succeeds after two steps, R to Q to P. R to Elsewhere finds no match and goes round P
    // and Q, so it ends only if the walk notices a model it has already visited.
    const std::vector<Case> cases = {
        {"Self", "Self", true}, {"Self", "Elsewhere", false}, {"P", "Q", true},
        {"Q", "P", true},       {"P", "Elsewhere", false},    {"TraitLoop", "Elsewhere", false},
        {"R", "P", true},       {"R", "Elsewhere", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converts(c.from, c.to), c.converts) << c.from << " -> " << c.to;
    }
}

TEST_F(ModelConversion, LongBaseChainNeedsNoDeepRecursion)
{
    // From the last model to the first there are 99999 base links. A walk that used one stack
    // frame per link could run out of stack here.
    constexpr int length = 100000;
    std::vector<ModelDeclPtr> chain;
    for (int i = 0; i < length; ++i) {
        // Bases are created in ascending order, so get finds L(i-1) already in the map and links
        // to it.
        chain.push_back(model("L" + std::to_string(i), i > 0 ? "L" + std::to_string(i - 1) : ""));
    }
    EXPECT_TRUE(chain.back()->isConvertibleTo(chain.front()));
    EXPECT_FALSE(chain.front()->isConvertibleTo(chain.back()));
}

TEST_F(ModelConversion, ModelsConvertOnlyToModels)
{
    const auto a = model("A");
    EXPECT_FALSE(a->isConvertibleTo(PrimitiveType::create(PrimitiveKind::Real)));
    EXPECT_FALSE(a->isConvertibleTo(ArrayType::create(a)));
    EXPECT_FALSE(a->isConvertibleTo(ArrayType::createAnonymous()));
    // A null target is an accepted argument and gives false.
    EXPECT_FALSE(a->isConvertibleTo(nullptr));
    EXPECT_FALSE(PrimitiveType::create(PrimitiveKind::Real)->isConvertibleTo(a));
    EXPECT_FALSE(ArrayType::createAnonymous()->isConvertibleTo(a));
}

// Both pointers refer to the same node, and the static type of the pointer picks the name. Passing
// a model on as a TypePtr therefore changes what getName returns.
TEST(ModelTypeNames, TypePointerGivesTheDottedNameModelPointerThePlainName)
{
    const auto document = Document::create("math.vm", {});
    document->addNamespaceSegment("Math");
    const auto vec = ModelDeclaration::create(Token::none(), Token::identifier("Vec3"),
                                              Token::none(), {}, {}, {}, {}, {});
    vec->setOwningDocument(document);
    const TypePtr asType = vec;
    EXPECT_EQ(vec->getName(), "Vec3");
    EXPECT_EQ(asType->getName(), "Math.Vec3");
    EXPECT_EQ(asType->getUnderscoredName(), "Math_Vec3");
    // The array builds its name from the element's type name, so the namespace appears although
    // vec->getName() is plain.
    const auto array = ArrayType::create(vec);
    EXPECT_EQ(array->getName(), "Math.Vec3[]");
    EXPECT_EQ(array->getUnderscoredName(), "Math_Vec3_arr");
    // No fixture is used here, so the links are released by hand.
    vec->unbind();
}

// Element types decide, and in one direction only: Derived[] converts to Base[] because Derived
// converts to Base, and not the other way round.
TEST_F(ModelConversion, ArraysOfModelsFollowTheModels)
{
    model("Base");
    model("Derived", "Base");
    EXPECT_TRUE(ArrayType::create(get("Derived"))->isConvertibleTo(ArrayType::create(get("Base"))));
    EXPECT_FALSE(
        ArrayType::create(get("Base"))->isConvertibleTo(ArrayType::create(get("Derived"))));
}

// An attribute declaration `name is <type>` with its type bound.
VarAssignPtr boundAttribute(const std::string& name, const TypePtr& type,
                            const Token& keyword = Token::keyword(TokenType::Is))
{
    // A null type still needs a written name, so Unknown stands in the type path while the bound
    // type stays null.
    auto assignment = VarAssignment::create({Token::identifier(name)}, keyword,
                                            {Token::identifier(type ? type->getName() : "Unknown")},
                                            {}, {}, nullptr);
    assignment->setType(type);
    return assignment;
}

TypePtr real()
{
    return PrimitiveType::create(PrimitiveKind::Real);
}

TypePtr integer()
{
    return PrimitiveType::create(PrimitiveKind::Int);
}

// A brace initializer whose elements carry the given bound types, typed as the analysis does.
InitializerTypePtr initializerOf(const std::vector<TypePtr>& elementTypes)
{
    std::vector<ExprPtr> elements;
    for (const auto& type : elementTypes) {
        // The constant's text is the same for each element; only the type set on the next line
        // matters to the conversion. A null type leaves the element unbound.
        auto element = test::numberConstant("1");
        element->setType(type);
        elements.push_back(element);
    }
    return InitializerType::create(Initializer::create(elements, {}, {}));
}

TEST_F(ModelConversion, BraceInitializerMatchesAttributeDeclarations)
{
    model("Vec2", "", {}, {boundAttribute("x", real()), boundAttribute("y", integer())});
    // Vec3 expects x Real and y Int from Vec2, then its own z Real. The second x retypes an
    // existing attribute and takes no position, so three elements match and not four.
    model("Vec3", "Vec2", {},
          {boundAttribute("z", real()),
           boundAttribute("x", integer(), Token::keyword(TokenType::Becomes))});
    model("Untyped", "", {}, {boundAttribute("x", nullptr)});
    // The model's own attributes would fit {Real, Int} one by one, so the false expected below
    // comes from the trait.
    model("WithTrait", "", {"Vec2"}, {boundAttribute("x", real()), boundAttribute("y", integer())});
    struct Case {
        std::string name;
        std::vector<TypePtr> elements;
        std::string model;
        bool converts;
    };
    // Elements are matched by position and each must convert to its attribute's type. {Int, Int}
    // fits Vec2 because Int converts to Real for x; {Real, Real} fails because Real does not
    // convert to Int for y. Too few or too many elements fail, as does an unbound type on either
    // side.
    const std::vector<Case> cases = {
        {"{Int, Int} to Vec2", {integer(), integer()}, "Vec2", true},
        {"{Real, Int} to Vec2", {real(), integer()}, "Vec2", true},
        {"{Real, Real} to Vec2", {real(), real()}, "Vec2", false},
        {"{Real} to Vec2", {real()}, "Vec2", false},
        {"{Real, Int, Real} to Vec2", {real(), integer(), real()}, "Vec2", false},
        {"{Real, unbound} to Vec2", {real(), nullptr}, "Vec2", false},
        {"{Real, Int, Real} to Vec3 (base first, becomes skipped)",
         {real(), integer(), real()},
         "Vec3",
         true},
        {"{Real} to Untyped", {real()}, "Untyped", false},
        {"{Real, Int} to WithTrait", {real(), integer()}, "WithTrait", false},
    };
    for (const auto& c : cases) {
        const auto type = initializerOf(c.elements);
        EXPECT_EQ(type->isConvertibleTo(get(c.model)), c.converts) << c.name;
    }
    // With no elements and no attributes nothing is left unmatched, so the conversion holds.
    EXPECT_TRUE(initializerOf({})->isConvertibleTo(model("Empty")));
    EXPECT_FALSE(initializerOf({})->isConvertibleTo(real()));
    EXPECT_FALSE(get("Vec2")->isConvertibleTo(initializerOf({real(), integer()})));
}

} // namespace
} // namespace velmora
