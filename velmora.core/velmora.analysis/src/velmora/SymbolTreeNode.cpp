// A symbol tree node: the store of a tree's nodes, children by name, the declaration and the
// value a node takes.

#include "velmora/SymbolTreeNode.h"

#include "velmora/Expression.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/SymbolTree.h"
#include "velmora/SymbolTreeNodeRare.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora {

SymbolTreeNode::~SymbolTreeNode() = default;

SymbolTreeNode& SymbolTreeNode::Store::make()
{
    // Blocks grow from a few nodes for the small trees of short models to many for the large.
    constexpr std::size_t firstBlock = 16;
    constexpr std::size_t largestBlock = 1024;
    if (m_blocks.empty() || m_used == m_blockSize) {
        m_blockSize = m_blocks.empty() ? firstBlock : std::min(m_blockSize * 2, largestBlock);
        m_blocks.emplace_back(new SymbolTreeNode[m_blockSize]);
        m_used = 0;
    }
    return m_blocks.back()[m_used++];
}

SymbolTreeNode::Rare& SymbolTreeNode::rare()
{
    if (!m_rare) {
        m_rare = std::make_unique<Rare>();
    }
    return *m_rare;
}

SymbolTreeNode* SymbolTreeNode::childNamed(std::string_view name) const
{
    if (m_rare && !m_rare->childIndex.empty()) {
        const auto found = m_rare->childIndex.find(name);
        return found == m_rare->childIndex.end() ? nullptr : found->second;
    }
    for (auto* child = m_firstChild; child; child = child->m_nextSibling) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

SymbolTreeNode* SymbolTreeNode::getOrCreateChild(const std::string& name, Store& nodes)
{
    // The link a new child goes to: after the last child, which the index keeps, or which the
    // scan for the name reaches.
    SymbolTreeNode** end = nullptr;
    const bool indexed = m_rare && !m_rare->childIndex.empty();
    if (indexed) {
        if (auto* found = childNamed(name)) {
            return found;
        }
        end = &m_rare->lastChild->m_nextSibling;
    } else {
        for (end = &m_firstChild; *end; end = &(*end)->m_nextSibling) {
            if ((*end)->m_name == name) {
                return *end;
            }
        }
    }
    auto* added = &nodes.make();
    added->m_parent = this;
    added->m_name = SegmentName(name);
    *end = added;
    ++m_childCount;
    if (indexed) {
        m_rare->childIndex.emplace(added->getName(), added);
        m_rare->lastChild = added;
    } else if (m_childCount > scannedChildren) {
        auto& index = rare().childIndex;
        index.reserve(m_childCount);
        for (auto* each = m_firstChild; each; each = each->m_nextSibling) {
            index.emplace(each->getName(), each);
        }
        m_rare->lastChild = added;
    }
    return added;
}

SymbolTreeNode* SymbolTreeNode::walkTargetCreating(const VarAssignment& member, Store& nodes)
{
    auto* node = this;
    for (const auto& token : member.getTargetSegments()) {
        node = node->getOrCreateChild(token.text, nodes);
    }
    return node;
}

void SymbolTreeNode::declare(VarAssignment& declaration)
{
    m_declaration = &declaration;
    // Asked of every declaration later, when it is no longer at hand.
    m_declaredType = declaration.getDeclaredType().get();
    m_valuelessModel = m_declaredType && m_declaredType->isModelDeclaration() ? -1 : 0;
}

bool SymbolTreeNode::ValuelessModels::needsNoAssignment(const ModelDeclaration& model)
{
    const auto [answer, added] = m_answers.try_emplace(&model, false);
    if (added) {
        answer->second = model.needsNoAssignment();
    }
    return answer->second;
}

bool SymbolTreeNode::declaresValuelessModel(ValuelessModels& models) const
{
    if (m_valuelessModel < 0) {
        const auto model = m_declaredType ? m_declaredType->asModelDeclaration() : nullptr;
        m_valuelessModel = model && models.needsNoAssignment(*model) ? 1 : 0;
    }
    return m_valuelessModel == 1;
}

TopologicalPathPtr SymbolTreeNode::assign(const TopologicalPathPtr& path, const SymbolTree& tree)
{
    // A path of two or more segments names this node: its declared type in the tree is this
    // node's, without walking to it again.
    const bool namesThisNode = path->getSegments().size() >= 2;
    const auto value = path->getValue();
    const auto valueType = value ? value->getType() : nullptr;
    const auto declaredType = !namesThisNode  ? tree.getDeclaredType(path)
                              : m_declaration ? m_declaration->getType()
                                              : nullptr;
    if (valueType && declaredType && value->isValid() &&
        !valueType->isConvertibleTo(declaredType)) {
        return nullptr;
    }
    if (m_assignedPath) {
        return nullptr;
    }
    m_assignedPath = path;
    return path;
}

} // namespace velmora
