#pragma once

#include "velmora/Expression.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

// Member access (operand.name). Identifier chains such as a.b or this.a.b are
// a constant at the root with member accesses above it.
class MemberAccess : public Expression, public std::enable_shared_from_this<MemberAccess> {
public:
    // Start and end tokens stay unset; the parser sets them.
    static MemberAccessPtr create(ExprPtr operand, Token name);

    Token getName() const { return m_name; }
    const ExprPtr& getOperand() const { return m_operand; }

    // The assignment or method declaration the member resolves to.
    NodePtr getDeclaration() const { return m_declaration; }
    void setDeclaration(NodePtr declaration) { m_declaration = std::move(declaration); }

    // True when the innermost operand of the chain is an identifier constant.
    bool isIdentifierChain() const;
    // True for an identifier chain whose bound type is a model declaration.
    bool isModelReference() const override;

    // Appends the names of the identifier chain, root first; nothing at all
    // when the chain does not start at an identifier.
    void collectSegments(std::vector<std::string>& segments) const;
    // Appends the tokens of the identifier chain; with `skipThis` a leading
    // `this` at the root is left out.
    void collectSegmentTokens(std::vector<Token>& tokens, bool skipThis) const;
    // The chain as one dotted name, optionally without the last name and
    // without a leading `this`.
    std::string getPath(bool withoutLast, bool skipThis) const;
    // The assignment the chain denotes. `tokens` are the chain's segment
    // tokens; `count` is how many leading tokens this member access covers
    // (the whole length for the outermost one).
    VarAssignPtr lookupDeclarationFromSegments(const std::vector<Token>& tokens,
                                               std::size_t count) const;

    MemberAccessPtr asMemberAccess() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Unbinds the operand and drops the bound type; the declaration stays.
    void unbind() override;
    // Copies the operand and the name only.
    ExprPtr clone() const override;

protected:
    MemberAccess(ExprPtr operand, Token name);

private:
    Token m_name;
    NodePtr m_declaration;
    ExprPtr m_operand;
};

} // namespace velmora
