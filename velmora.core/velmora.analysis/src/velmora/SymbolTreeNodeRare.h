#pragma once

// The part of a symbol tree node that few nodes need, held apart (SymbolTreeNode::rare).

#include "velmora/SymbolTreeNode.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

struct SymbolTreeNode::Rare {
    // For a node of many children, the index by name and the last child.
    std::unordered_map<std::string_view, SymbolTreeNode*> childIndex;
    SymbolTreeNode* lastChild = nullptr;
    std::vector<TopologicalPathPtr> annotations;
};

} // namespace velmora
