#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// Base of every expression: bound type plus the source range (start and end
// token) used to place errors. An expression whose range is its own token (a constant, the
// most common node of a model) or its operands' (an operation as parsed) keeps no range of its
// own: the range is held apart, and only once it is set.
class Expression : public Node {
public:
    TypePtr getType() const { return m_type; }
    void setType(TypePtr type) { m_type = std::move(type); }

    // The own tokens (ownStartToken, ownEndToken) until a range is set, else an empty token.
    Token getStartToken() const;
    void setStartToken(Token token);
    Token getEndToken() const;
    void setEndToken(Token token);
    // The same without a copy: the token as held, or null for an empty one.
    const Token* startToken() const;
    const Token* endToken() const;

    // Deep copy without any bindings (no bound type, declaration or overload).
    virtual ExprPtr clone() const = 0;
    virtual bool isModelReference() const { return false; }

    // Drops the bound type.
    void unbind() override { m_type.reset(); }

protected:
    explicit Expression(NodeType nodeType)
        : Node(nodeType)
    {}

    // Clones of all expressions, in order.
    static std::vector<ExprPtr> cloneAll(const std::vector<ExprPtr>& expressions);

    // The tokens that start and end the expression while no range is set; null for none.
    virtual const Token* ownStartToken() const { return nullptr; }
    virtual const Token* ownEndToken() const { return nullptr; }

private:
    struct Range {
        Token start;
        Token end;
    };
    // The range, made from the own token when first set.
    Range& range();

    TypePtr m_type;
    std::unique_ptr<Range> m_range;
};

} // namespace velmora
