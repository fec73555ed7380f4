#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <string>
#include <vector>

namespace velmora {

// A document-level operator declaration: operator <op>(params) -> Type. The bundles register
// the native implementation under the key that `getQualifiedName` gives.
class OperatorOverload : public Node, public std::enable_shared_from_this<OperatorOverload> {
public:
    static OpOverloadPtr create(Token op, std::vector<ParamPtr> parameters,
                                std::vector<Token> returnTypeSegments);

    Token getOperatorToken() const { return m_operator; }
    const std::vector<ParamPtr>& getParameters() const { return m_parameters; }
    const std::vector<Token>& getReturnTypeSegments() const { return m_returnTypeSegments; }

    // The type the return type path resolves to; bound by the analysis.
    TypePtr getReturnType() const { return m_returnType; }
    void setReturnType(TypePtr type) { m_returnType = std::move(type); }

    void setOwningDocument(DocPtr document) { m_owningDocument = std::move(document); }

    // The registry key "<namespace>::operator_<op>[::<first type>[::<second type>]]", the
    // namespace joined with "::" and the parameter types named as model text writes them
    // ("Math::operator_-::Math.Vec3"). Parameters after the second are not part of it.
    // Empty without an owning document, and when the first or second parameter has no bound
    // type (no key can be formed then).
    std::string getQualifiedName() const;

    OpOverloadPtr asOperatorOverload() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Drops the owning document and the return type, then unbinds the parameters.
    void unbind() override;

protected:
    OperatorOverload(Token op, std::vector<ParamPtr> parameters,
                     std::vector<Token> returnTypeSegments);

private:
    Token m_operator;
    std::vector<ParamPtr> m_parameters;
    std::vector<Token> m_returnTypeSegments;
    TypePtr m_returnType;
    DocPtr m_owningDocument;
};

} // namespace velmora
