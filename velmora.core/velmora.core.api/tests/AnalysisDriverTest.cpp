// The analysis driver: every pass over every document, then the selected model's symbol tree.

#include "velmora/AnalysisContext.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/LogCapture.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/SymbolTree.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Runs the analysis entry point on one small parsed document and checks what comes back for a null
// model, for a selected model, for a repeated call and for a context holding an entry without a
// document. Before each test SetUp parses A and M into the context, where the analysis finds them;
// the model to select is passed apart from it.
class AnalysisDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = context.getInternal().parseString("A:\n    v is Int: 1\nM:\n    a is A\n");
        model = document->findLastMemberOfKind(NodeType::ModelDeclaration)->asModelDeclaration();
    }

    Core::Api::VelmoraContext context{std::vector<std::string>{}};
    DocPtr document;
    ModelDeclPtr model;
};

TEST_F(AnalysisDriver, WithoutAModelBuildsNoSymbolTree)
{
    const auto analysis = Core::Api::analyze(context, nullptr);
    ASSERT_TRUE(analysis);
    EXPECT_FALSE(analysis->getSymbolTree());
    EXPECT_EQ(model->getOwningDocument(), document);
}

TEST_F(AnalysisDriver, WithAModelBuildsAndChecksItsSymbolTree)
{
    const auto analysis = Core::Api::analyze(context, model);
    ASSERT_TRUE(analysis && analysis->getSymbolTree());
    // M assigns nothing itself: the one path is a.v, from the default v: 1 in A.
    EXPECT_EQ(analysis->getSymbolTree()->getAssignedPaths().size(), 1u);
    EXPECT_FALSE(context.hasErrors());
}

TEST_F(AnalysisDriver, ASecondAnalysisReplacesTheFirstAndBindsTheDocumentsAgain)
{
    const auto first = Core::Api::analyze(context, model);
    const auto second = Core::Api::analyze(context, model);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(context.getInternal().getAnalysisContext(), second);
    EXPECT_EQ(model->getOwningDocument(), document);
    EXPECT_EQ(second->getSymbolTree()->getAssignedPaths().size(), 1u);
}

TEST_F(AnalysisDriver, ADocumentContextWithoutDocumentEndsTheAnalysis)
{
    // The entry goes behind the valid document of SetUp, so a single bad one must be enough to
    // leave the caller without an analysis.
    context.getInternal().getDocuments().push_back(std::make_shared<DocumentContext>(
        std::make_shared<const Bundle::BundleConfig>(), "broken.velmora", ""));
    // Must exist before the call, as the message is logged while analyze runs.
    log::LogCapture capture;
    EXPECT_FALSE(Core::Api::analyze(context, model));
    EXPECT_TRUE(capture.contains("Corrupt Velmora context"));
}

} // namespace
} // namespace velmora::test
