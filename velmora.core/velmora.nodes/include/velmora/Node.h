#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// Kind of a syntax-tree node, numbered as listed in NodeKinds.def. Kind 2 is reserved: no node
// of that kind is ever made.
enum class NodeType : std::int32_t {
#define VELMORA_NODE_KIND(number, name, alias) name = number,
#include "velmora/NodeKinds.def"
};

class Node;
class Expression;
class Type;
class NodeVisitor;
#define VELMORA_NODE_KIND(number, name, alias) class name;
#include "velmora/NodeKinds.def"

using NodePtr = std::shared_ptr<Node>;
using ExprPtr = std::shared_ptr<Expression>;
using TypePtr = std::shared_ptr<Type>;
#define VELMORA_NODE_KIND(number, name, alias) using alias = std::shared_ptr<name>;
#include "velmora/NodeKinds.def"

// Base of every syntax-tree node. Nodes live only in shared pointers made by
// the static `create` functions of the concrete classes; every concrete class
// also derives std::enable_shared_from_this of itself.
//
// Links written by the analysis (owners, bound declarations and types) are
// strong shared pointers and form cycles; `unbind` releases them.
class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeType getNodeType() const { return m_nodeType; }

    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }

    // One predicate per kind, true when the node is of that kind.
#define VELMORA_NODE_KIND(number, name, alias)                                                     \
    bool is##name() const                                                                          \
    {                                                                                              \
        return m_nodeType == NodeType::name;                                                       \
    }
#include "velmora/NodeKinds.def"
    // Model declarations, array types and primitive types only; method
    // declarations and initializer types derive from Type but do not count.
    bool isType() const;

    // Typed casts: a node answers its own class's cast with itself (the type
    // classes other than MethodDeclaration also answer asType); every other
    // cast gives an empty pointer. A cast never converts.
#define VELMORA_NODE_KIND(number, name, alias)                                                     \
    virtual alias as##name()                                                                       \
    {                                                                                              \
        return {};                                                                                 \
    }
#include "velmora/NodeKinds.def"
    virtual TypePtr asType()
    {
        return {};
    }

    // Calls exactly one visit operation of the visitor, with this node's own
    // shared pointer; no traversal. Throws std::bad_weak_ptr on a node that no
    // shared pointer owns.
    virtual void accept(NodeVisitor& visitor) = 0;

    // Releases, recursively, every link the analysis wrote. Syntax content
    // (tokens, names, child lists, values) and the valid flag stay.
    virtual void unbind() {}

    virtual ~Node() = default;

protected:
    explicit Node(NodeType nodeType)
        : m_nodeType(nodeType)
    {}

private:
    NodeType m_nodeType;
    bool m_valid = true;
};

// Takes every node whose valid flag is clear out of `nodes`, keeping the order of the others.
// A removed node is unbound: its links up into the tree would otherwise keep the tree alive.
void removeInvalidNodes(std::vector<NodePtr>& nodes);

} // namespace velmora
