/*
 * Represents operand.name, where nesting builds longer paths: a.b.c is an access to c whose
 * operand is a.b. The path methods recurse to the innermost operand first and append names on the
 * way back, so results read left to right. They give a result only if that innermost operand is an
 * identifier, while the declaration lookup goes by the operands' types.
 */
#include "velmora/MemberAccess.h"

#include "velmora/Constant.h"
#include "velmora/Log.h"
#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/VarAssignment.h"

namespace velmora {

namespace {

// The operand as an identifier constant, or empty.
ConstantPtr identifierOperand(const ExprPtr& operand)
{
    ConstantPtr constant = operand ? operand->asConstant() : nullptr;
    return constant && constant->getToken().kind == TokenType::Identifier ? constant : nullptr;
}

// The operand as a member access that is itself an identifier chain, or empty.
MemberAccessPtr chainOperand(const ExprPtr& operand)
{
    MemberAccessPtr access = operand ? operand->asMemberAccess() : nullptr;
    return access && access->isIdentifierChain() ? access : nullptr;
}

bool isThis(const Token& token)
{
    return token.text == "this";
}

} // namespace

MemberAccess::MemberAccess(ExprPtr operand, Token name)
    : Expression(NodeType::MemberAccess)
    , m_name(std::move(name))
    , m_operand(std::move(operand))
{}

MemberAccessPtr MemberAccess::create(ExprPtr operand, Token name)
{
    return makeShared<MemberAccess>(std::move(operand), std::move(name));
}

// Recurses through chainOperand() down to the root, so a.b.c is a chain, while a call or an
// indexing anywhere below breaks it.
bool MemberAccess::isIdentifierChain() const
{
    return identifierOperand(m_operand) || chainOperand(m_operand);
}

bool MemberAccess::isModelReference() const
{
    const TypePtr type = getType();
    return type && type->isModelDeclaration() && isIdentifierChain();
}

// Appends to the caller's vector and adds nothing if this is not an identifier chain. For a.b.c it
// adds a, b and c.
void MemberAccess::collectSegments(std::vector<std::string>& segments) const
{
    if (const auto root = identifierOperand(m_operand)) {
        segments.push_back(root->getToken().text);
    } else if (const auto chain = chainOperand(m_operand)) {
        chain->collectSegments(segments);
    } else {
        return;
    }
    segments.push_back(m_name.text);
}

void MemberAccess::collectSegmentTokens(std::vector<Token>& tokens, bool skipThis) const
{
    if (const auto root = identifierOperand(m_operand)) {
        const Token rootToken = root->getToken();
        // Only the root comes through this branch, so a later segment with the text this would be
        // kept.
        if (!(skipThis && isThis(rootToken))) {
            tokens.push_back(rootToken);
        }
    } else if (const auto chain = chainOperand(m_operand)) {
        chain->collectSegmentTokens(tokens, skipThis);
    } else {
        return;
    }
    tokens.push_back(m_name);
}

// For this.a.b, skipThis gives a.b, and withoutLast on top of that leaves a. An access that is not
// an identifier chain gives an empty string.
std::string MemberAccess::getPath(bool withoutLast, bool skipThis) const
{
    std::string prefix;
    if (const auto root = identifierOperand(m_operand)) {
        const Token rootToken = root->getToken();
        if (!(skipThis && isThis(rootToken))) {
            prefix = rootToken.text;
        }
    } else if (const auto chain = chainOperand(m_operand)) {
        // Passes false because only the outermost name may be dropped.
        prefix = chain->getPath(false, skipThis);
    } else {
        return {};
    }
    if (withoutLast) {
        return prefix;
    }
    // The prefix is empty if the root was skipped, and then no dot may lead the path.
    return prefix.empty() ? m_name.text : prefix + "." + m_name.text;
}

// Tries the innermost access first, with count falling by one per level, then the operand's type
// and last this node's own type. With count 2 on a.b.c, the a.b access runs with 1 and searches
// from index 0, then 1; if that finds nothing, this access searches from 1, then 2.
VarAssignPtr MemberAccess::lookupDeclarationFromSegments(const std::vector<Token>& tokens,
                                                         std::size_t count) const
{
    if (const auto access = m_operand ? m_operand->asMemberAccess() : nullptr) {
        // Stops here because count is unsigned and count - 1 would wrap around.
        if (count == 0) {
            VELMORA_LOG_ERROR("Invalid offset");
            return {};
        }
        if (auto found = access->lookupDeclarationFromSegments(tokens, count - 1)) {
            return found;
        }
    }
    const auto findIn = [&tokens](const TypePtr& type, std::size_t first) -> VarAssignPtr {
        const ModelDeclPtr model = type ? type->asModelDeclaration() : nullptr;
        if (!model) {
            return {};
        }
        // Needs at least one token, as size() - 1 would wrap on an empty list.
        return model->findAssignmentBySegments(tokens, first, tokens.size() - 1);
    };
    if (m_operand && count != 0) {
        if (auto found = findIn(m_operand->getType(), count - 1)) {
            return found;
        }
    }
    return findIn(getType(), count);
}

void MemberAccess::accept(NodeVisitor& visitor)
{
    visitor.visitMemberAccess(shared_from_this());
}

void MemberAccess::unbind()
{
    m_declaration.reset();
    if (m_operand) {
        m_operand->unbind();
    }
    Expression::unbind();
}

ExprPtr MemberAccess::clone() const
{
    return create(m_operand ? m_operand->clone() : nullptr, m_name);
}

} // namespace velmora
