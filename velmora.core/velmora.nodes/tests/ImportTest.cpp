// Import: the path to open, the importing document and unbind.

#include "DeclarationBuilders.h"

#include "velmora/Import.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Checks the path an Import gives for each kind of token, where string literals lose their quotes
// but an import path token keeps its whole text, and how its link to a document is set and
// removed.
TEST(Imports, PathToOpen)
{
    const std::vector<std::pair<Token, std::string>> cases = {
        {Token::stringLiteral("\"/bundles/Math/vec.vm\""), "/bundles/Math/vec.vm"},
        {Token::stringLiteral("\"\""), ""},
        {Token{TokenType::ImportPath, "@\"vec.vm\"", 1, 8}, "@\"vec.vm\""},
        {Token::identifier("plain"), "plain"},
    };
    for (const auto& [token, expected] : cases) {
        EXPECT_EQ(Import::create(token, {}, {})->getPath(), expected) << token.text;
    }
}

// The source id is empty until a document is set, then it is that document's path. Unbinding
// removes only the document; the path and alias stay.
TEST(Imports, SourceIdOfTheImportingDocument)
{
    const auto import =
        Import::create(Token::stringLiteral("\"robot.urdf\""), test::path("Robot"), {});
    EXPECT_EQ(import->getSourceId(), "");
    const auto doc = test::document({}, {import}, "/models/arm.vm");
    import->setDocument(doc);
    EXPECT_EQ(import->getDocument(), doc);
    EXPECT_EQ(import->getSourceId(), "/models/arm.vm");
    import->unbind();
    EXPECT_EQ(import->getDocument(), nullptr);
    EXPECT_EQ(import->getPath(), "robot.urdf");
    EXPECT_EQ(import->getAliasSegments().size(), 1u);
}

} // namespace
} // namespace velmora
