/*
 * Implements a key with an optional value expression, plus queries that read the value as a
 * boolean, number or string. The queries see the value through constantOf() and
 * negatedConstantOf(), so only a bare constant, or for some of them a constant under one unary
 * node, gives an answer. The owning document, model and assignment are set after creation and
 * dropped by unbind().
 */
#include "velmora/Annotation.h"

#include "velmora/Constant.h"
#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"
#include "velmora/NumberText.h"
#include "velmora/Unary.h"

#include <stdexcept>

namespace velmora {

namespace {

ConstantPtr constantOf(const ExprPtr& value)
{
    return value ? value->asConstant() : nullptr;
}

bool hasTokenKind(const ConstantPtr& constant, TokenType kind)
{
    return constant && constant->getToken().kind == kind;
}

// The constant under a unary minus, or empty.
ConstantPtr negatedConstantOf(const ExprPtr& value)
{
    const UnaryPtr unary = value ? value->asUnary() : nullptr;
    return unary ? constantOf(unary->getOperand()) : nullptr;
}

} // namespace

Annotation::Annotation(Token key, ExprPtr value)
    : Node(NodeType::Annotation)
    , m_key(std::move(key))
    , m_value(std::move(value))
{}

AnnotationPtr Annotation::create(Token key, ExprPtr value)
{
    return makeShared<Annotation>(std::move(key), std::move(value));
}

// The value gets its own clone, but the owner links are shared: the copy points at the same
// document, model and assignment.
AnnotationPtr Annotation::clone() const
{
    auto copy = create(m_key, m_value ? m_value->clone() : nullptr);
    copy->m_owningDocument = m_owningDocument;
    copy->m_owningModel = m_owningModel;
    copy->m_owningAssignment = m_owningAssignment;
    return copy;
}

void Annotation::setOwningDocument(DocPtr document)
{
    m_owningDocument = std::move(document);
}

void Annotation::setOwningModel(ModelDeclPtr model)
{
    m_owningModel = std::move(model);
}

void Annotation::setOwningAssignment(VarAssignPtr assignment)
{
    m_owningAssignment = std::move(assignment);
}

bool Annotation::isTrue() const
{
    return hasTokenKind(constantOf(m_value), TokenType::True);
}

bool Annotation::isFalse() const
{
    return hasTokenKind(constantOf(m_value), TokenType::False);
}

// Accepts 5 as well as -5. The latter is a unary node over a number constant, so the first test
// fails and the second matches.
bool Annotation::isNumber() const
{
    return hasTokenKind(constantOf(m_value), TokenType::Number) ||
           hasTokenKind(negatedConstantOf(m_value), TokenType::Number);
}

bool Annotation::isString() const
{
    const ConstantPtr constant = constantOf(m_value);
    return hasTokenKind(constant, TokenType::String) ||
           hasTokenKind(constant, TokenType::MultilineString);
}

// Multiline strings never match here, though isString() accepts them. The comparison uses the
// content without its quotes.
bool Annotation::stringEquals(const std::string& text) const
{
    const ConstantPtr constant = constantOf(m_value);
    return hasTokenKind(constant, TokenType::String) && constant->getStringValue() == text;
}

double Annotation::asNumber() const
{
    if (!isNumber()) {
        throw std::runtime_error("token xxx was not a number");
    }
    // For -5 the operand's token text is 5, which is converted and then negated.
    if (const ConstantPtr negated = negatedConstantOf(m_value)) {
        return -numberTextToDouble(negated->getToken().text);
    }
    // isNumber() held and there is no negated constant, so constantOf() cannot be empty here.
    return numberTextToDouble(constantOf(m_value)->getToken().text);
}

// A value that is not a constant throws, while a constant without string content, such as a
// number, gives an empty string.
std::string Annotation::asString() const
{
    const ConstantPtr constant = constantOf(m_value);
    if (!constant) {
        throw std::runtime_error("token xxx was not a string");
    }
    return constant->getStringValue();
}

// Gives raw token text, so a string keeps its quotes here, unlike in asString().
std::string Annotation::valueToString() const
{
    if (const ConstantPtr constant = constantOf(m_value)) {
        return constant->getToken().text;
    }
    if (const ConstantPtr negated = negatedConstantOf(m_value)) {
        return m_value->asUnary()->getOperator() + negated->getToken().text;
    }
    return {};
}

void Annotation::accept(NodeVisitor& visitor)
{
    visitor.visitAnnotation(shared_from_this());
}

void Annotation::unbind()
{
    if (m_value) {
        m_value->unbind();
    }
    m_owningDocument.reset();
    m_owningModel.reset();
    m_owningAssignment.reset();
}

} // namespace velmora
