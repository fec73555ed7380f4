/*
 * Builds the node for an operator overload and derives its lookup key from the owning document's
 * namespace, the operator's text and the leading parameter types. The key needs an owning document
 * and a type on each keyed parameter. Since unbind drops the document, the key is empty afterwards
 * until a document is set again.
 */
#include "velmora/OperatorOverload.h"

#include "velmora/Document.h"
#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Parameter.h"
#include "velmora/Type.h"

#include <algorithm>

namespace velmora {

namespace {

// Parameters after the second one do not take part in the key.
constexpr std::size_t keyedParameterCount = 2;

} // namespace

OperatorOverload::OperatorOverload(Token op, std::vector<ParamPtr> parameters,
                                   std::vector<Token> returnTypeSegments)
    : Node(NodeType::OperatorOverload)
    , m_operator(std::move(op))
    , m_parameters(std::move(parameters))
    , m_returnTypeSegments(std::move(returnTypeSegments))
{}

OpOverloadPtr OperatorOverload::create(Token op, std::vector<ParamPtr> parameters,
                                       std::vector<Token> returnTypeSegments)
{
    return makeShared<OperatorOverload>(std::move(op), std::move(parameters),
                                        std::move(returnTypeSegments));
}

// With the namespace string a::b and types named Real and Int, operator + gives
// a::b::operator_+::Real::Int, whatever a third parameter is.
std::string OperatorOverload::getQualifiedName() const
{
    if (!m_owningDocument) {
        return {};
    }
    std::string key = m_owningDocument->getNamespaceString("::") + "::operator_" + m_operator.text;
    const std::size_t keyed = std::min(m_parameters.size(), keyedParameterCount);
    for (std::size_t i = 0; i < keyed; ++i) {
        const TypePtr type = m_parameters[i]->getType();
        // One missing type voids the whole key: a shortened key could equal that of an overload
        // with fewer parameters.
        if (!type) {
            return {};
        }
        key += "::" + type->getName();
    }
    return key;
}

void OperatorOverload::accept(NodeVisitor& visitor)
{
    visitor.visitOperatorOverload(shared_from_this());
}

void OperatorOverload::unbind()
{
    m_owningDocument.reset();
    m_returnType.reset();
    for (const auto& parameter : m_parameters) {
        parameter->unbind();
    }
}

} // namespace velmora
