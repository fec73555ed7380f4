// The conversion relation and the names of primitive, array and initializer types.

#include "ExpressionBuilders.h"

#include "velmora/Array.h"
#include "velmora/ArrayType.h"
#include "velmora/Initializer.h"
#include "velmora/InitializerType.h"
#include "velmora/PrimitiveType.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::numberConstant;

// Pins down which types convert to which, and the two names each type reports. The primitive tests
// come first, because array conversion builds on the primitive relation by comparing element
// types. Array types appear in three forms: over an element type, anonymous, and over an array
// literal whose elements are checked one by one. Literals and initializers hold the type that
// holds them, so tests that build such pairs unbind them at the end.
TypePtr primitive(PrimitiveKind kind)
{
    return PrimitiveType::create(kind);
}

TEST(PrimitiveTypes, Names)
{
    // The codes are plain ints so that values outside the enum can be tried: 7 and -1 keep their
    // code but report the placeholder name.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Real"},
        {1, "Int"},
        {2, "Bool"},
        {3, "String"},
        {7, "<Unknown primitive type>"},
        {-1, "<Unknown primitive type>"},
    };
    for (const auto& [code, name] : cases) {
        const auto type = PrimitiveType::create(static_cast<PrimitiveKind>(code));
        EXPECT_EQ(static_cast<int>(type->getPrimitive()), code);
        EXPECT_EQ(type->getName(), name);
        EXPECT_EQ(type->getUnderscoredName(), name);
    }
}

TEST(PrimitiveTypes, ConversionTable)
{
    using K = PrimitiveKind;
    const std::vector<K> kinds = {K::Real, K::Int, K::Bool, K::String};
    // converts[from][to]
    const bool converts[4][4] = {
        {true, false, false, false}, // Real
        {true, true, false, false},  // Int converts to Real
        {false, false, true, false}, // Bool
        {false, false, false, true}, // String
    };
    // Covers all 16 pairs. Besides each kind to itself, only Int to Real holds, and not the other
    // way round.
    for (std::size_t from = 0; from < kinds.size(); ++from) {
        for (std::size_t to = 0; to < kinds.size(); ++to) {
            // separate nodes: conversion compares codes, not identity
            EXPECT_EQ(primitive(kinds[from])->isConvertibleTo(primitive(kinds[to])),
                      converts[from][to])
                << from << " -> " << to;
        }
    }
}

TEST(PrimitiveTypes, ConvertOnlyToPrimitives)
{
    const TypePtr real = primitive(PrimitiveKind::Real);
    // The element type matches the source exactly, yet a single value still does not convert to an
    // array.
    EXPECT_FALSE(real->isConvertibleTo(ArrayType::create(primitive(PrimitiveKind::Real))));
    EXPECT_FALSE(real->isConvertibleTo(ArrayType::createAnonymous()));
    EXPECT_FALSE(real->isConvertibleTo(InitializerType::create(Initializer::create({}, {}, {}))));
    // A missing target is answered with false, so callers may pass an unresolved type.
    EXPECT_FALSE(real->isConvertibleTo(nullptr));
}

// An array literal whose elements carry the given bound types, typed by an array type over itself.
ArrayTypePtr literalType(const std::vector<TypePtr>& elementTypes)
{
    std::vector<ExprPtr> elements;
    for (const auto& type : elementTypes) {
        auto element = numberConstant("1");
        // A null entry leaves the element without a type, which stands for an expression that was
        // never resolved.
        element->setType(type);
        elements.push_back(element);
    }
    const auto literal = Array::create(elements, {}, {});
    // The element node here is the literal, not a type. Literal and type own each other
    // afterwards, so the caller must unbind one of them or both leak.
    auto type = ArrayType::create(literal);
    literal->setType(type); // the cycle the expression-type pass makes
    return type;
}

TEST(ArrayTypes, Names)
{
    const auto realArray = ArrayType::create(primitive(PrimitiveKind::Real));
    EXPECT_EQ(realArray->getName(), "Real[]");
    EXPECT_EQ(realArray->getUnderscoredName(), "Real_arr");
    // Each level adds one suffix to the name of its element type: Int, then Int[], then Int[][],
    // and likewise Int_arr_arr.
    const auto intMatrix = ArrayType::create(ArrayType::create(primitive(PrimitiveKind::Int)));
    EXPECT_EQ(intMatrix->getName(), "Int[][]");
    EXPECT_EQ(intMatrix->getUnderscoredName(), "Int_arr_arr");

    const auto literal = literalType({primitive(PrimitiveKind::Int)});
    // Both forms have no element type to report. The literal does have an element node, but that
    // node is an expression, so only isAnonymous tells the two apart.
    for (const auto& unknown : {ArrayType::createAnonymous(), literal}) {
        EXPECT_EQ(unknown->getName(), "<anonymous array - no type known>");
        EXPECT_EQ(unknown->getUnderscoredName(), "anon_array");
        EXPECT_EQ(unknown->getElementType(), nullptr);
        EXPECT_TRUE(unknown->hasUnknownElementType());
    }
    EXPECT_FALSE(realArray->hasUnknownElementType());
    EXPECT_EQ(realArray->getElementType()->getName(), "Real");
    EXPECT_TRUE(ArrayType::createAnonymous()->isAnonymous());
    EXPECT_FALSE(literal->isAnonymous());
    // Unbinding the literal clears its type, which opens the loop between the two.
    literal->getElementNode()->unbind();
}

TEST(ArrayTypes, UnbindReleasesTheElementNode)
{
    const auto realArray = ArrayType::create(primitive(PrimitiveKind::Real));
    realArray->unbind();
    EXPECT_EQ(realArray->getElementNode(), nullptr);
    // Without an element node the type falls back to the names of an anonymous array.
    EXPECT_EQ(realArray->getName(), "<anonymous array - no type known>");
    EXPECT_EQ(realArray->getUnderscoredName(), "anon_array");
}

TEST(ArrayTypes, ConversionTable)
{
    // Each call makes a new node, so no two cases share a type and unbinding one cannot disturb
    // another.
    const auto real = [] { return primitive(PrimitiveKind::Real); };
    const auto integer = [] { return primitive(PrimitiveKind::Int); };
    struct Case {
        std::string name;
        ArrayTypePtr from;
        TypePtr to;
        bool converts;
    };
    // Array conversion goes element by element: Int[][] to Real[][] comes down to Int to Real. For
    // a literal every element must convert, so [1, 2.5] fits Real[] but fails for Int[] on the
    // 2.5, and an empty literal passes because nothing can fail. An anonymous target accepts even
    // an untyped element, but a literal's type as target does not accept Int[].
    const std::vector<Case> cases = {
        {"Int[] to Real[]", ArrayType::create(integer()), ArrayType::create(real()), true},
        {"Real[] to Int[]", ArrayType::create(real()), ArrayType::create(integer()), false},
        {"Int[][] to Real[][]", ArrayType::create(ArrayType::create(integer())),
         ArrayType::create(ArrayType::create(real())), true},
        {"Int[][] to Real[]", ArrayType::create(ArrayType::create(integer())),
         ArrayType::create(real()), false},
        {"anonymous to Int[]", ArrayType::createAnonymous(), ArrayType::create(integer()), true},
        {"Int[] to anonymous", ArrayType::create(integer()), ArrayType::createAnonymous(), true},
        {"anonymous to anonymous", ArrayType::createAnonymous(), ArrayType::createAnonymous(),
         true},
        {"anonymous to Real", ArrayType::createAnonymous(), real(), false},
        {"Real[] to Real", ArrayType::create(real()), real(), false},
        {"[1, 2.5] to Real[]", literalType({integer(), real()}), ArrayType::create(real()), true},
        {"[1, 2.5] to Int[]", literalType({integer(), real()}), ArrayType::create(integer()),
         false},
        {"[1, unbound] to Real[]", literalType({integer(), nullptr}), ArrayType::create(real()),
         false},
        {"[1, unbound] to anonymous", literalType({integer(), nullptr}),
         ArrayType::createAnonymous(), true},
        {"[] literal to Real[]", literalType({}), ArrayType::create(real()), true},
        {"Int[] to [1] literal type", ArrayType::create(integer()), literalType({integer()}),
         false},
        {"unbound element to Real[]",
         [real] {
             // An unbound type shares its names with an anonymous one but does not convert to
             // Real[], whereas an anonymous array does convert to a typed one.
             auto t = ArrayType::create(real());
             t->unbind();
             return t;
         }(),
         ArrayType::create(real()), false},
        {"element is no type", ArrayType::create(numberConstant("1")), ArrayType::create(real()),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from->isConvertibleTo(c.to), c.converts) << c.name;
    }
    for (const auto& c : cases) { // break the literal/type cycles
        // This has to wait until every case is checked, since unbinding removes the element nodes
        // that conversion reads.
        c.from->unbind();
        if (c.to) {
            c.to->unbind();
        }
    }
}

TEST(InitializerTypes, NamesAndUnbind)
{
    const auto initializer = Initializer::create({numberConstant("1")}, {}, {});
    const auto type = InitializerType::create(initializer);
    initializer->setType(type);
    EXPECT_EQ(type->getName(), "{ ... }");
    EXPECT_EQ(type->getUnderscoredName(), "initializer_type");
    EXPECT_EQ(type->getInitializer(), initializer);
    EXPECT_FALSE(type->isConvertibleTo(primitive(PrimitiveKind::Real)));
    // Even the anonymous array, which accepts other arrays of any element type, is no target for
    // an initializer.
    EXPECT_FALSE(type->isConvertibleTo(ArrayType::createAnonymous()));
    // Type and initializer each drop their own link to the other, so both are unbound here.
    type->unbind();
    EXPECT_EQ(type->getInitializer(), nullptr);
    initializer->unbind();
    EXPECT_EQ(initializer->getType(), nullptr);
}

} // namespace
} // namespace velmora
