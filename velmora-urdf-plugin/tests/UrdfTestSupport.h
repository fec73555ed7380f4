#pragma once

// Shared pieces of the URDF plug-in tests: URDF texts, imports and printed documents.

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/StringParameterError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf::test {

// Numbers as the writers print them.
inline const std::string zero = "0.0000000000";
inline const std::string one = "1.0000000000";

// A robot named `name` around the given elements.
inline std::string robot(const std::string& elements, const std::string& name = "arm")
{
    return "<robot name=\"" + name + "\">" + elements + "</robot>";
}

// An import of `path` at line 4, column 8 of importer.velmora, with the dotted alias.
inline ImportPtr importOf(const std::string& path, const std::vector<std::string>& alias = {})
{
    std::vector<Token> aliasTokens;
    for (const auto& segment : alias) {
        aliasTokens.push_back(Token::identifier(segment));
    }
    auto import = Import::create(Token{TokenType::String, "\"" + path + "\"", 4, 8},
                                 std::move(aliasTokens), {});
    import->setDocument(Document::create("importer.velmora", {}));
    return import;
}

// Each assignment of a plug-in document holds its owning model; a loading context breaks those
// cycles when it is released. A test that parses without a context passes its documents through
// here, and they are unbound when the test program ends.
inline DocPtr unboundAtExit(DocPtr document)
{
    struct Documents {
        std::vector<DocPtr> all;
        ~Documents()
        {
            for (const auto& kept : all) {
                kept->unbind();
            }
        }
    };
    static Documents documents;
    if (document) {
        documents.all.push_back(document);
    }
    return document;
}

inline std::string printed(const NodePtr& node)
{
    NodeToStringVisitor printer;
    node->accept(printer);
    return printer.getText();
}

// A refused parse: no document, and one error 10024 whose parameter is `parameter`.
inline void expectRejected(const DocPtr& document, const ErrorReporter& reporter,
                           const std::string& parameter)
{
    EXPECT_FALSE(document);
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    const auto error = std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors()[0]);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getErrorCode(), 10024u);
    EXPECT_EQ(error->getParameter(), parameter);
}

} // namespace velmora::Plugins::Urdf::test
