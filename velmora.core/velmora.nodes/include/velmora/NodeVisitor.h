#pragma once

#include "velmora/Node.h"

namespace velmora {

// Visitor over syntax-tree nodes. Every operation does nothing unless a
// visitor overrides it; a visitor that wants a node's children calls
// `accept` on them itself.
class NodeVisitor {
public:
#define VELMORA_NODE_KIND(number, name, alias)                                                     \
    virtual void visit##name(const alias&) {}
#include "velmora/NodeKinds.def"
    virtual ~NodeVisitor() = default;
};

} // namespace velmora
