// TraitImpl: taken-over content, source id, unbind and clearing.

#include "DeclarationBuilders.h"
#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/TraitImpl.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Checks the two ways a TraitImpl lets go of things, which mirror each other. The first test links
// an impl to a trait model, a base trait and an owner, fills it with annotations and members, and
// expects unbind to drop the links but keep both lists. The second expects clearTakenOver to empty
// both lists but keep the links.
TEST(TraitImpls, UnbindDropsBindingsAndUnbindsTakenOverContent)
{
    const auto traitModel = test::model("Movable");
    const auto owner = test::model("Robot");
    owner->setOwningDocument(test::document({}, {}, "robot.vm"));
    const auto impl = TraitImpl::create(test::path("Motion.Movable"));
    // The source id is looked up through the owning model's document, so it is empty until
    // setOwningModel and empty again after unbind.
    EXPECT_EQ(impl->getSourceId(), "");

    const auto annotation = Annotation::create(Token::identifier("k"), test::numberConstant("1"));
    const auto member = test::declaration("speed", "Real");
    annotation->setOwningModel(owner);
    member->setOwningModel(owner);
    impl->addAnnotation(annotation);
    impl->addMember(member);
    // A method is taken over as the trait model's own node, which stays bound with its model.
    const auto method = MethodDeclaration::create(Token::none(), Token::identifier("f"), {}, {});
    // This owner differs from the impl's owner on purpose, so the test can tell released content
    // from content that must stay bound.
    method->setOwningModel(traitModel);
    impl->addMember(method);
    impl->setTraitModel(traitModel);
    const auto baseTrait = TraitImpl::create(test::path("Base"));
    const auto baseMember = test::declaration("heading", "Real");
    baseMember->setOwningModel(owner);
    baseTrait->addMember(baseMember);
    baseTrait->setOwningModel(owner);
    impl->setBaseTrait(baseTrait);
    impl->setOwningModel(owner);
    EXPECT_EQ(impl->getSourceId(), "robot.vm");
    EXPECT_EQ(impl->getSegments().size(), 2u);

    impl->unbind();

    EXPECT_EQ(impl->getTraitModel(), nullptr);
    EXPECT_EQ(impl->getBaseTrait(), nullptr);
    EXPECT_EQ(impl->getOwningModel(), nullptr);
    EXPECT_EQ(impl->getSourceId(), "");
    EXPECT_EQ(annotation->getOwningModel(), nullptr);
    EXPECT_EQ(member->getOwningModel(), nullptr);
    // Clearing this link would damage the trait model, which still uses the same node.
    EXPECT_EQ(method->getOwningModel(), traitModel);
    // the base trait holds copies of its own trait's members; they are released as well
    EXPECT_EQ(baseTrait->getOwningModel(), nullptr);
    EXPECT_EQ(baseMember->getOwningModel(), nullptr);
    // Only the bindings inside the taken-over nodes change; the lists keep the same nodes in the
    // order they were added.
    EXPECT_EQ(impl->getAnnotations(), (std::vector<AnnotationPtr>{annotation}));
    EXPECT_EQ(impl->getMembers(), (std::vector<NodePtr>{member, method}));
}

TEST(TraitImpls, ClearTakenOverEmptiesBothListsAndKeepsTheBindings)
{
    const auto traitModel = test::model("Movable");
    const auto owner = test::model("Robot");
    const auto impl = TraitImpl::create(test::path("Movable"));
    impl->setTraitModel(traitModel);
    impl->setOwningModel(owner);
    impl->addAnnotation(Annotation::create(Token::identifier("k"), test::numberConstant("1")));
    impl->addMember(test::declaration("speed", "Real"));

    impl->clearTakenOver();

    EXPECT_TRUE(impl->getAnnotations().empty());
    EXPECT_TRUE(impl->getMembers().empty());
    EXPECT_EQ(impl->getTraitModel(), traitModel);
    EXPECT_EQ(impl->getOwningModel(), owner);
}

} // namespace
} // namespace velmora
