// Resolving identifier chains to assignments through the bound types along the chain,
// and model references.

#include "DeclarationBuilders.h"
#include "ExpressionBuilders.h"

#include "velmora/LogCapture.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/PrimitiveType.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Checks which assignment a chain a.b.c resolves to when models are bound as types along it, and
// which expressions count as model references. The fixture builds a fresh chain and three empty
// models for each test. A test then registers assignments under names relative to a model, binds
// models to the root, inner or outer node, and asks the outer node, so its setType calls decide
// which models can answer.
ModelDeclPtr emptyModel(const std::string& name)
{
    return ModelDeclaration::create(Token::none(), Token::identifier(name), Token::none(), {}, {},
                                    {}, {}, {});
}

// The chain a.b.c with its three segment tokens; `inner` is a.b.
class ChainLookup : public ::testing::Test {
protected:
    ChainLookup()
    {
        root = test::identifierConstant("a");
        inner = MemberAccess::create(root, Token::identifier("b"));
        outer = MemberAccess::create(inner, Token::identifier("c"));
        // Gives the tokens a, b and c, so the tests pass a count of 3.
        outer->collectSegmentTokens(tokens, true);
    }

    ConstantPtr root;
    MemberAccessPtr inner;
    MemberAccessPtr outer;
    std::vector<Token> tokens;
    ModelDeclPtr rootModel = emptyModel("M");
    ModelDeclPtr innerModel = emptyModel("N");
    ModelDeclPtr outerModel = emptyModel("P");
};

// Both models could answer, M with "b.c" and N with "c"; the one bound to the root must win.
TEST_F(ChainLookup, PathFromTheRootTypeWins)
{
    const auto bc = test::assignment("bc");
    rootModel->registerSymbol("b.c", bc);
    innerModel->registerSymbol("c", test::assignment("c"));
    root->setType(rootModel);
    inner->setType(innerModel);
    EXPECT_EQ(outer->lookupDeclarationFromSegments(tokens, tokens.size()), bc);
}

// M is bound but has no "b.c", so N, the type of a.b, is asked for the remaining "c".
TEST_F(ChainLookup, InnerMemberTypeAnswersForTheRest)
{
    const auto c = test::assignment("c");
    innerModel->registerSymbol("c", c);
    root->setType(rootModel);
    inner->setType(innerModel);
    EXPECT_EQ(outer->lookupDeclarationFromSegments(tokens, tokens.size()), c);
}

// M and N are bound but empty. No segment is left after c, so P is asked for "".
TEST_F(ChainLookup, OwnTypeIsAskedForTheEmptyNameLast)
{
    const auto own = test::assignment("own");
    outerModel->registerSymbol("", own);
    root->setType(rootModel);
    inner->setType(innerModel);
    outer->setType(outerModel);
    EXPECT_EQ(outer->lookupDeclarationFromSegments(tokens, tokens.size()), own);
}

TEST_F(ChainLookup, NothingFoundWithoutModelTypes)
{
    root->setType(PrimitiveType::create(PrimitiveKind::Real));
    EXPECT_EQ(outer->lookupDeclarationFromSegments(tokens, tokens.size()), nullptr);
}

TEST_F(ChainLookup, CountRunningOutLogsInvalidOffset)
{
    log::LogCapture capture;
    EXPECT_EQ(outer->lookupDeclarationFromSegments(tokens, 0), nullptr);
    EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{"Invalid offset"});
    // Drops the first error, so the empty check below covers only the second call.
    capture.clear();
    // the inner access gets 0, but its operand is the root constant: nothing runs out
    EXPECT_EQ(outer->lookupDeclarationFromSegments(tokens, 1), nullptr);
    EXPECT_TRUE(capture.texts().empty());
}

// The answer follows the type bound at that moment: the same root gives false, then true with M,
// then false with Real.
TEST_F(ChainLookup, ModelReferences)
{
    EXPECT_FALSE(root->isModelReference());
    EXPECT_FALSE(outer->isModelReference());
    root->setType(rootModel);
    outer->setType(outerModel);
    EXPECT_TRUE(root->isModelReference());
    EXPECT_TRUE(outer->isModelReference());
    EXPECT_FALSE(test::stringConstant("\"M\"")->isModelReference());

    root->setType(PrimitiveType::create(PrimitiveKind::Real)); // an attribute, not a model
    EXPECT_FALSE(root->isModelReference());

    const auto onLiteral = MemberAccess::create(test::numberConstant("1"), Token::identifier("B"));
    onLiteral->setType(rootModel);
    EXPECT_FALSE(onLiteral->isModelReference()); // not an identifier chain
}

} // namespace
} // namespace velmora
