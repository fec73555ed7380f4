#include "velmora/DocumentContext.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/Parser.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

TEST(DocumentContext, HoldsBundlePathTextAndDocument) {
    Bundle::BundleConfig bundle;
    bundle.name = "Robots";
    const auto context = std::make_shared<DocumentContext>(bundle, "/b/arms/x.velmora", "X:\n    a: 1\n");
    EXPECT_EQ(context->bundle.name, "Robots");
    EXPECT_EQ(context->path, std::filesystem::path("/b/arms/x.velmora"));
    EXPECT_EQ(context->path.parent_path(), std::filesystem::path("/b/arms"));
    EXPECT_EQ(context->text, "X:\n    a: 1\n");
    EXPECT_EQ(context->document, nullptr);
}

TEST(DocumentContext, ReleasesADocumentThatWasNeverAnalysed) {
    ErrorReporter reporter;
    std::weak_ptr<Document> watched;
    {
        const auto document = Parser::parse("import \"arm.urdf\"\nM:\n    a: 1\n", "m.velmora", reporter);
        // Parsing bundles links each import back to its document.
        for (const auto& import : document->getImports()) {
            import->setDocument(document);
        }
        watched = document;
        const auto context = std::make_shared<DocumentContext>(Bundle::BundleConfig{}, "m.velmora", "", document);
    }
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace velmora
