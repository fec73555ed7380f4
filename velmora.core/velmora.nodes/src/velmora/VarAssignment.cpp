/*
 * Holds one assignment or declaration of model text: a dotted target, an optional keyword and
 * type, annotations, nested assignments and a value. Target and type names share one token list
 * that is split by a count, and annotations and nested assignments sit in a block allocated on
 * demand. Full names and full target declarations are put together by following parent links to
 * the outermost assignment, so the parent must be set before they are asked for. Once unbind has
 * dropped that link, the full name is just the assignment's own target.
 */
#include "velmora/VarAssignment.h"

#include "velmora/Annotation.h"
#include "velmora/Document.h"
#include "velmora/Expression.h"
#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Segments.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace velmora {

namespace {

// The target's names followed by the type's, in one list of just their size.
std::vector<Token> joinSegments(std::vector<Token> target, std::vector<Token> type)
{
    // Without a type, the target's vector is handed on whole and nothing new is allocated.
    if (type.empty()) {
        return target;
    }
    std::vector<Token> joined;
    joined.reserve(target.size() + type.size());
    std::move(target.begin(), target.end(), std::back_inserter(joined));
    std::move(type.begin(), type.end(), std::back_inserter(joined));
    return joined;
}

} // namespace

VarAssignment::VarAssignment(std::vector<Token> targetSegments, Token keyword,
                             std::vector<Token> typeSegments,
                             std::vector<AnnotationPtr> annotations,
                             std::vector<VarAssignPtr> nestedAssignments, ExprPtr value)
    : Node(NodeType::VarAssignment)
    , m_keyword(keyword)
    , m_targetCount(static_cast<std::uint32_t>(targetSegments.size()))
    , m_value(std::move(value))
{
    // The target count was taken in the initializer list, before this call moves the target vector
    // away.
    m_segments = joinSegments(std::move(targetSegments), std::move(typeSegments));
    if (!annotations.empty() || !nestedAssignments.empty()) {
        m_block =
            std::make_unique<Block>(Block{std::move(annotations), std::move(nestedAssignments)});
    }
}

VarAssignPtr VarAssignment::create(std::vector<Token> targetSegments, Token keyword,
                                   std::vector<Token> typeSegments,
                                   std::vector<AnnotationPtr> annotations,
                                   std::vector<VarAssignPtr> nestedAssignments, ExprPtr value)
{
    return makeShared<VarAssignment>(std::move(targetSegments), std::move(keyword),
                                     std::move(typeSegments), std::move(annotations),
                                     std::move(nestedAssignments), std::move(value));
}

// A node without a block answers with a shared empty vector, so the returned reference is valid
// either way.
const std::vector<AnnotationPtr>& VarAssignment::getAnnotations() const
{
    static const std::vector<AnnotationPtr> none;
    return m_block ? m_block->annotations : none;
}

const std::vector<VarAssignPtr>& VarAssignment::getNestedAssignments() const
{
    static const std::vector<VarAssignPtr> none;
    return m_block ? m_block->nestedAssignments : none;
}

// Allocates the block on first use. Readers go through the two const getters instead, which leave
// a missing block missing.
VarAssignment::Block& VarAssignment::block()
{
    if (!m_block) {
        m_block = std::make_unique<Block>();
    }
    return *m_block;
}

VarAssignPtr VarAssignment::clone() const
{
    // Target and type tokens all go in as target, and the count set next restores the split: a.b
    // is Real passes three tokens and then gets its count of 2 back.
    auto copy = create(std::vector<Token>(m_segments.begin(), m_segments.end()), getKeyword(), {},
                       {}, {}, nullptr);
    copy->m_targetCount = m_targetCount;
    for (const auto& annotation : getAnnotations()) {
        copy->block().annotations.push_back(annotation->clone());
    }
    for (const auto& nested : getNestedAssignments()) {
        auto nestedCopy = nested->clone();
        // The nested copy must point to the new parent, or its full name would be read through the
        // source tree.
        nestedCopy->setParentAssignment(copy);
        copy->block().nestedAssignments.push_back(std::move(nestedCopy));
    }
    // Type and owners are carried over, while target declarations stay empty. The parent also
    // stays unset here; for a nested copy the caller's loop sets it.
    copy->m_type = m_type;
    copy->m_owningDocument = m_owningDocument;
    copy->m_owningModel = m_owningModel;
    if (m_value) {
        copy->m_value = m_value->clone();
    }
    return copy;
}

std::string VarAssignment::getName() const
{
    return segmentsToString(getTargetSegments());
}

std::string VarAssignment::getNamePrefix(std::size_t count) const
{
    return segmentsToStringFirst(getTargetSegments(), count);
}

std::vector<Token> VarAssignment::getFullSegments() const
{
    std::vector<Token> segments;
    appendFullSegments(segments);
    return segments;
}

// Parents append first, so the names run from the outside in: b.c inside the block of a gives a,
// b, c.
void VarAssignment::appendFullSegments(std::vector<Token>& segments) const
{
    if (m_parentAssignment) {
        m_parentAssignment->appendFullSegments(segments);
    }
    const auto target = getTargetSegments();
    segments.insert(segments.end(), target.begin(), target.end());
}

std::string VarAssignment::getFullName() const
{
    if (!m_parentAssignment) {
        return getName();
    }
    return m_parentAssignment->getFullName() + "." + getName();
}

std::string VarAssignment::getFullNamePrefix() const
{
    const std::string ownPrefix = segmentsToStringExceptLast(getTargetSegments());
    if (!m_parentAssignment) {
        return ownPrefix;
    }
    // A target of one name has no prefix of its own and needs no separator. Inside the block of
    // a.b, x gives a.b, while x.y gives a.b.x.
    const std::string separator = m_targetCount >= 2 ? "." : "";
    return m_parentAssignment->getFullName() + separator + ownPrefix;
}

std::string VarAssignment::getQualifiedName(const std::string& separator) const
{
    // An owning model, a missing document or a target of several names means there is no qualified
    // name, and the result is empty.
    if (m_owningModel || !m_owningDocument || m_targetCount != 1) {
        return {};
    }
    const std::string& name = m_segments.front().text;
    if (m_owningDocument->getNamespace().empty()) {
        return name;
    }
    // With the separator "::", x in the namespace A.B becomes A::B::x.
    return m_owningDocument->getNamespaceString(separator) + separator + name;
}

std::string VarAssignment::getSourceId() const
{
    // The first link that is set decides. A nested assignment with neither document nor model asks
    // its parent, and one without any link gives an empty string.
    if (m_owningDocument) {
        return m_owningDocument->getSourceId();
    }
    if (m_owningModel) {
        return m_owningModel->getSourceId();
    }
    if (m_parentAssignment) {
        return m_parentAssignment->getSourceId();
    }
    return {};
}

TypePtr VarAssignment::getDeclaredType() const
{
    if (m_type) {
        return m_type;
    }
    // The last declaration belongs to the last target name, so an untyped a.b: 1 takes the type of
    // b. A null entry, or one that is not an assignment, yields no type.
    if (!m_targetDeclarations.empty() && m_targetDeclarations.back()) {
        const VarAssignPtr declaration = m_targetDeclarations.back()->asVarAssignment();
        if (declaration) {
            return declaration->getType();
        }
    }
    return nullptr;
}

std::vector<NodePtr> VarAssignment::getFullTargetDeclarations() const
{
    // The parent's declarations come first, in the same outside-in order as the full segments.
    std::vector<NodePtr> declarations = m_parentAssignment
                                            ? m_parentAssignment->getFullTargetDeclarations()
                                            : std::vector<NodePtr>();
    declarations.insert(declarations.end(), m_targetDeclarations.begin(),
                        m_targetDeclarations.end());
    return declarations;
}

bool VarAssignment::isNestedDeclaration() const
{
    // Both halves are needed: a.b is Real counts, a.b: 1 only assigns, and b is Real counts only
    // inside another assignment's block.
    const bool reachesIntoMember = m_parentAssignment || m_targetCount >= 2;
    const bool declares = m_keyword.kind() != TokenType::None || hasTypeSegments();
    return reachesIntoMember && declares;
}

bool VarAssignment::hasNestedDeclaration() const
{
    // Looks through nested assignments at any depth, but does not test this assignment itself.
    for (const auto& nested : getNestedAssignments()) {
        if (nested->isNestedDeclaration() || nested->hasNestedDeclaration()) {
            return true;
        }
    }
    return false;
}

bool VarAssignment::isExtendedInBase() const
{
    if (!m_owningModel) {
        return false;
    }
    // Few models extend a symbol: the full name is joined only for one that does.
    std::optional<std::string> fullName;
    // A null model counts as not extending anything, so the calls below pass their results
    // unchecked. The joined name is kept for later calls.
    const auto extends = [this, &fullName](const ModelDeclPtr& model) {
        if (!model || !model->hasExtendedSymbols()) {
            return false;
        }
        if (!fullName) {
            fullName = getFullName();
        }
        return model->hasExtendedSymbol(*fullName);
    };
    if (extends(m_owningModel->getBaseModel())) {
        return true;
    }
    // The full target declarations (getFullTargetDeclarations) but the last, read in place.
    const NodePtr* last = nullptr;
    // Going outwards, the first list with entries holds the last entry of the full list. Its
    // address is kept, not its value, so the same declaration appearing earlier in the chain is
    // still tested.
    for (const auto* assignment = this; assignment && !last;
         assignment = assignment->m_parentAssignment.get()) {
        if (!assignment->m_targetDeclarations.empty()) {
            last = &assignment->m_targetDeclarations.back();
        }
    }
    for (const auto* assignment = this; assignment;
         assignment = assignment->m_parentAssignment.get()) {
        for (const auto& declaration : assignment->m_targetDeclarations) {
            if (&declaration != last && declaration && extends(declaration->asModelDeclaration())) {
                return true;
            }
        }
    }
    return false;
}

void VarAssignment::accept(NodeVisitor& visitor)
{
    visitor.visitVarAssignment(shared_from_this());
}

void VarAssignment::unbind()
{
    // Only links set by analysis go. Tokens, annotations, nested assignments and the value stay,
    // so the text can still be read from the node.
    m_owningDocument.reset();
    m_owningModel.reset();
    m_parentAssignment.reset();
    m_targetDeclarations.clear();
    m_type.reset();
    for (const auto& annotation : getAnnotations()) {
        annotation->unbind();
    }
    for (const auto& nested : getNestedAssignments()) {
        nested->unbind();
    }
    if (m_value) {
        m_value->unbind();
    }
}

} // namespace velmora
