#pragma once

#include "velmora/Expression.h"

#include <string>

namespace velmora {

// Two-operand operation (a + b); the operator token's text names the operation.
class BinaryOp : public Expression, public std::enable_shared_from_this<BinaryOp> {
public:
    // Start and end tokens stay unset; the parser sets them.
    static BinaryOpPtr create(ExprPtr left, ExprPtr right, Token op);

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

private:
    Token m_operator;
    ExprPtr m_left;
    ExprPtr m_right;
    OpOverloadPtr m_overload;
};

} // namespace velmora
