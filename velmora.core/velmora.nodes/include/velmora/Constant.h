#pragma once

#include "velmora/Expression.h"

#include <string>

namespace velmora {

// A literal (number, string, import path, true, false) or a bare identifier.
class Constant : public Expression, public std::enable_shared_from_this<Constant> {
public:
    // Start and end tokens are both copies of `token`.
    static ConstantPtr create(Token token);

    const Token& getToken() const { return m_token; }
    // A string literal's text without its quotes (also for triple-quoted
    // strings and import paths); empty for every other kind of token.
    std::string getStringValue() const;

    // For an identifier, the declaration it names.
    NodePtr getDeclaration() const { return m_declaration; }
    void setDeclaration(NodePtr declaration) { m_declaration = std::move(declaration); }

    // True for an identifier whose bound type is a model declaration.
    bool isModelReference() const override;

    ConstantPtr asConstant() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ExprPtr clone() const override;

protected:
    explicit Constant(Token token);

    const Token* ownStartToken() const override { return &m_token; }
    const Token* ownEndToken() const override { return &m_token; }

private:
    Token m_token;
    NodePtr m_declaration;
};

} // namespace velmora
