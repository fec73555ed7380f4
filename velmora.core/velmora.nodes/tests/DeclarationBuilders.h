/*
 * Shortens the building of nodes in tests: names and types are given as dotted strings, which are
 * split into identifier tokens. The assignment helpers differ in the keyword and type they pass
 * on, and that decides whether a target is declared, retyped or merely assigned. Nested
 * assignments get no parent link here, so a test that needs one sets it itself.
 */
#pragma once

// Small declaration trees (documents, models, attributes) built in code, without a parser.

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringUtils.h"
#include "velmora/VarAssignment.h"

#include <string>
#include <vector>

namespace velmora::test {

// Identifier tokens for a dotted path: "a.b" gives a, b; "" gives no token.
inline std::vector<Token> path(const std::string& dotted)
{
    std::vector<Token> tokens;
    // Returns early so that an empty text gives no token at all, whatever a split would make of
    // it.
    if (dotted.empty()) {
        return tokens;
    }
    for (auto& name : splitString(dotted, ".")) {
        tokens.push_back(Token::identifier(std::move(name)));
    }
    return tokens;
}

// The qualifier is the const or trait keyword, or none for a plain model.
inline ModelDeclPtr model(const std::string& name, const std::vector<NodePtr>& members = {},
                          const Token& qualifier = Token::none())
{
    return ModelDeclaration::create(qualifier, Token::identifier(name), Token::none(), {}, {}, {},
                                    {}, members);
}

// target is Type [: value]
inline VarAssignPtr declaration(const std::string& target, const std::string& type,
                                ExprPtr value = nullptr,
                                const std::vector<VarAssignPtr>& nested = {})
{
    return VarAssignment::create(path(target), Token::keyword(TokenType::Is), path(type), {},
                                 nested, std::move(value));
}

// target becomes Type
inline VarAssignPtr retyping(const std::string& target, const std::string& type)
{
    return VarAssignment::create(path(target), Token::keyword(TokenType::Becomes), path(type), {},
                                 {}, nullptr);
}

// target: value, optionally with a nested block
inline VarAssignPtr assignment(const std::string& target, ExprPtr value = nullptr,
                               const std::vector<VarAssignPtr>& nested = {})
{
    // With neither keyword nor type, even a dotted target is no nested declaration.
    return VarAssignment::create(path(target), Token::none(), {}, {}, nested, std::move(value));
}

// Takes one namespace segment per entry: {"A", "B"} stands for A.B.
inline DocPtr document(const std::vector<std::string>& space,
                       const std::vector<NodePtr>& members = {},
                       const std::string& sourceId = "<no file>")
{
    auto doc = Document::create(sourceId, members);
    for (const auto& segment : space) {
        doc->addNamespaceSegment(segment);
    }
    return doc;
}

} // namespace velmora::test
