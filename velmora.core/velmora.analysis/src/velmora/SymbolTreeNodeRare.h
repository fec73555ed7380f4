#pragma once

// The part of a symbol tree node that few nodes need, held apart (SymbolTreeNode::rare).

#include "velmora/SymbolTreeNode.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

struct SymbolTreeNode::Rare {
    std::unordered_map<std::string_view, SymbolTreeNode*> childIndex;
    std::vector<TopologicalPathPtr> annotations;
};

} // namespace velmora
