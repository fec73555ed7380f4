/*
 * Wraps a single token as an expression and interprets its text on demand by token kind. The
 * declaration link is dropped by unbind() and left out of clones, which are made from the token
 * alone.
 */
#include "velmora/Constant.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Type.h"

namespace velmora {

Constant::Constant(Token token)
    : Expression(NodeType::Constant)
    , m_token(std::move(token))
{}

ConstantPtr Constant::create(Token token)
{
    return makeShared<Constant>(std::move(token));
}

// Cuts delimiters off by length, so the token text must still carry them. A string of three
// characters plus two quotes gives substr(1, 3); an import path loses two characters in front and
// one behind. Other kinds give an empty string.
std::string Constant::getStringValue() const
{
    const std::string& text = m_token.text;
    switch (m_token.kind) {
    case TokenType::String:
        return text.substr(1, text.size() - 2);
    case TokenType::MultilineString:
        return text.substr(3, text.size() - 6);
    case TokenType::ImportPath:
        return text.substr(2, text.size() - 3);
    default:
        return {};
    }
}

bool Constant::isModelReference() const
{
    const TypePtr type = getType();
    return m_token.kind == TokenType::Identifier && type && type->isModelDeclaration();
}

void Constant::accept(NodeVisitor& visitor)
{
    visitor.visitConstant(shared_from_this());
}

void Constant::unbind()
{
    m_declaration.reset();
    Expression::unbind();
}

ExprPtr Constant::clone() const
{
    return create(m_token);
}

} // namespace velmora
