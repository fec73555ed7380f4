// An evaluation whose walk to a member cannot go on ends with an error at that member's name:
// a load that gives no object tree always says where it failed.

#include "LoadFixture.h"

#include "velmora/AnalysisContext.h"
#include "velmora/DependencyOrdering.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/Evaluator.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

namespace velmora::test {
namespace {

// A path that the analysis gave no declared types walks to a member without knowing what to
// make of it.
TEST(EvaluationFailures, AWalkToAMemberOfNoKnownTypeIsAnErrorAtItsName)
{
    const auto loaded = loadText("A:\n"
                                 "    x is Real: 1\n"
                                 "M:\n"
                                 "    a is A\n");
    ASSERT_TRUE(loaded.root);
    ASSERT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    auto& internal = loaded.context->getInternal();
    const auto model =
        internal.getDocuments().back()->document->findDeclaration("M", NodeType::ModelDeclaration);
    ASSERT_TRUE(model);
    // The evaluation took the ordered paths over; ordering the model again gives them back.
    const auto declaration = model->asModelDeclaration();
    const auto analysis = Core::Api::analyze(*loaded.context, declaration);
    ASSERT_TRUE(analysis);
    orderAssignments(declaration, analysis->takeSymbolTree(), analysis->getErrorReporter());
    ASSERT_FALSE(declaration->getSortedAssignments().empty());
    const auto typed = declaration->getSortedAssignments().back();
    ASSERT_EQ(typed->toMemberString(), "M.a.x");
    auto untyped = TopologicalPath::create(model);
    for (std::size_t i = 1; i < typed->getSegments().size(); ++i) {
        untyped->appendNode(typed->getSegments()[i].node);
    }

    const auto reporter = std::make_shared<ErrorReporter>();
    Core::Evaluator evaluator(internal.getRegistry(), reporter);
    EXPECT_FALSE(evaluator.getOrCreateTargetInstance(std::make_shared<Core::Object>(), *untyped,
                                                     untyped->getSegments().size()));
    ASSERT_EQ(reporter->getErrors().size(), 1u);
    EXPECT_EQ(ErrorFormatter().format(*reporter->getErrors().front()),
              "<no file>:4:5 Not instantiated");
}

} // namespace
} // namespace velmora::test
