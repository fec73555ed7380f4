#pragma once

#include "velmora/Expression.h"

#include <string>

namespace velmora {

// One-operand operation (-x).
class Unary : public Expression, public std::enable_shared_from_this<Unary> {
public:
    // The start token is the operator token, the end token the operand's end token.
    static UnaryPtr create(Token op, ExprPtr operand);

    const ExprPtr& getOperand() const { return m_operand; }
    std::string getOperator() const { return m_operator.text; }

    OpOverloadPtr getOperatorOverload() const { return m_overload; }
    void setOperatorOverload(OpOverloadPtr overload);

    UnaryPtr asUnary() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ExprPtr clone() const override;

protected:
    Unary(Token op, ExprPtr operand);

private:
    Token m_operator;
    ExprPtr m_operand;
    OpOverloadPtr m_overload;
};

} // namespace velmora
