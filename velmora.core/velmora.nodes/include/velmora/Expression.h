#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <utility>
#include <vector>

namespace velmora {

// Base of every expression: bound type plus the source range (start and end
// token) used to place errors.
class Expression : public Node {
public:
    TypePtr getType() const { return m_type; }
    void setType(TypePtr type) { m_type = std::move(type); }

    Token getStartToken() const { return m_startToken; }
    void setStartToken(Token token) { m_startToken = std::move(token); }
    Token getEndToken() const { return m_endToken; }
    void setEndToken(Token token) { m_endToken = std::move(token); }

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

private:
    TypePtr m_type;
    Token m_startToken;
    Token m_endToken;
};

} // namespace velmora
