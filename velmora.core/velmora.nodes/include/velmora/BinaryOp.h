#pragma once

#include "velmora/Expression.h"

#include <string>

namespace velmora {

// Two-operand operation (a + b); the operator token's text names the operation.
class BinaryOp : public Expression, public std::enable_shared_from_this<BinaryOp> {
public:
    // Start and end tokens stay unset; the parser makes the operation span its operands.
    static BinaryOpPtr create(ExprPtr left, ExprPtr right, Token op);

    // Until a range is set, the start token is the left operand's and the end token the right
    // operand's, read from them (whose tokens are no longer changed) rather than copied.
    void spanOperands() { m_spansOperands = true; }

    const ExprPtr& getLeft() const { return m_left; }
    const ExprPtr& getRight() const { return m_right; }
    std::string getOperator() const { return m_operator.text; }
    // The operator as written; errors about the operation are placed at it.
    Token getOperatorToken() const { return m_operator; }

    OpOverloadPtr getOperatorOverload() const { return m_overload; }
    void setOperatorOverload(OpOverloadPtr overload);

    BinaryOpPtr asBinaryOp() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    // Copies both operands; the copy's start and end tokens stay unset.
    ExprPtr clone() const override;

protected:
    BinaryOp(ExprPtr left, ExprPtr right, Token op);

    const Token* ownStartToken() const override
    {
        return m_spansOperands ? m_left->startToken() : nullptr;
    }
    const Token* ownEndToken() const override
    {
        return m_spansOperands ? m_right->endToken() : nullptr;
    }

private:
    Token m_operator;
    ExprPtr m_left;
    ExprPtr m_right;
    OpOverloadPtr m_overload;
    bool m_spansOperands = false;
};

} // namespace velmora
