#pragma once

#include "velmora/Expression.h"

#include <vector>

namespace velmora {

// A call: a callee expression applied to arguments (f(a), obj.m(a)).
class Call : public Expression, public std::enable_shared_from_this<Call> {
public:
    // Start and end tokens stay unset; the parser sets them.
    static CallPtr create(ExprPtr callee, std::vector<ExprPtr> arguments);

    const ExprPtr& getCallee() const { return m_callee; }
    const std::vector<ExprPtr>& getArguments() const { return m_arguments; }

    MethodDeclPtr getMethodDeclaration() const { return m_method; }
    void setMethodDeclaration(MethodDeclPtr method);

    CallPtr asCall() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    // The copy's start and end tokens stay unset.
    ExprPtr clone() const override;

protected:
    Call(ExprPtr callee, std::vector<ExprPtr> arguments);

private:
    ExprPtr m_callee;
    MethodDeclPtr m_method;
    std::vector<ExprPtr> m_arguments;
};

} // namespace velmora
