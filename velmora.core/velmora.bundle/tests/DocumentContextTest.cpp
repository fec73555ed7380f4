/*
 * Checks that a DocumentContext holds what it is given and that a document does not outlive it
 * through reference cycles. The lifetime tests build a cycle on purpose, let the context and the
 * local pointer go out of scope, and then ask a weak pointer whether the document is gone.
 */
#include "velmora/DocumentContext.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Parser.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

TEST(DocumentContext, HoldsBundlePathTextAndDocument)
{
    const auto bundle = std::make_shared<Bundle::BundleConfig>();
    bundle->name = "Robots";
    const auto context =
        std::make_shared<DocumentContext>(bundle, "/b/arms/x.velmora", "X:\n    a: 1\n");
    EXPECT_EQ(context->bundle, bundle);
    EXPECT_EQ(context->path, std::filesystem::path("/b/arms/x.velmora"));
    EXPECT_EQ(context->path.parent_path(), std::filesystem::path("/b/arms"));
    EXPECT_EQ(context->text, "X:\n    a: 1\n");
    // No document was passed, so the destructor must also cope with null.
    EXPECT_EQ(context->document, nullptr);
}

TEST(DocumentContext, ReleasesADocumentThatWasNeverAnalysed)
{
    ErrorReporter reporter;
    std::weak_ptr<Document> watched;
    {
        const auto document =
            Parser::parse("import \"arm.urdf\"\nM:\n    a: 1\n", "m.velmora", reporter);
        // Parsing bundles links each import back to its document.
        for (const auto& import : document->getImports()) {
            import->setDocument(document);
        }
        // A weak pointer does not keep the document alive, so it can tell whether anything else
        // still does.
        watched = document;
        const auto context = std::make_shared<DocumentContext>(
            std::make_shared<const Bundle::BundleConfig>(), "m.velmora", "", document);
    }
    // The context is destroyed before the local `document`, being declared after it. Its
    // destructor has to break the import links, or the document would keep itself alive through
    // its own imports.
    EXPECT_TRUE(watched.expired());
}

// A stand-in for the analysis: entering the document, it links every model back to it.
class OwnerBinder : public NodeVisitor {
public:
    void visitDocument(const DocPtr& document) override
    {
        for (const auto& member : document->getMembers()) {
            if (const auto model = member->asModelDeclaration()) {
                model->setOwningDocument(document);
            }
        }
    }
};

TEST(DocumentContext, ReleasesADocumentAnalysedAgainAfterAnUnbind)
{
    ErrorReporter reporter;
    std::weak_ptr<Document> watched;
    {
        const auto document = Parser::parse("M:\n    a: 1\n", "m.velmora", reporter);
        watched = document;
        const auto context = std::make_shared<DocumentContext>(
            std::make_shared<const Bundle::BundleConfig>(), "m.velmora", "", document);
        OwnerBinder binder;
        document->accept(binder);
        // Unbinding clears the links once, and the second visit sets them again. The context's
        // destructor must then find that the document needs unbinding a second time, so that state
        // may not be remembered as done.
        document->unbind();
        document->accept(binder);
    }
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace velmora
