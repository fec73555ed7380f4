/*
 * Finds which assigned paths the value of a path reads and records them as edges for sorting, each
 * pointing from the path that must come first to its dependent. visitPath sets the current path
 * and node, then walks the value expression. Names met there collect paths in m_read, and
 * recordRead turns these into edges and empties the list. Members read through the tree are linked
 * through shared join vertices, which have to be handed to the sort together with the paths.
 */
#include "velmora/FindEdgesVisitor.h"

#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/MemberAccess.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/Unary.h"

namespace velmora {

FindEdgesVisitor::FindEdgesVisitor(SymbolTreePtr tree)
    : m_tree(std::move(tree))
{}

void FindEdgesVisitor::visitPath(const TopologicalPathPtr& path, const SymbolTreeNode& node)
{
    const auto value = path->getValue();
    if (!value) {
        return;
    }
    m_currentPath = path;
    m_currentNode = &node;
    m_parentNodeFound = false;
    // Value symbols are looked up in the document of the last segment, so a path needs at least
    // one segment.
    m_document = path->getSegments().back().getDocument();
    value->accept(*this);
}

// Makes every assigned path below this one depend on it, so that an outer value is in place before
// its parts are written. m_read serves as scratch space here and is left empty again for the next
// visit.
void FindEdgesVisitor::addDescendantEdges(const TopologicalPathPtr& path,
                                          const SymbolTreeNode& node)
{
    // The node the path was recorded on is the node it names; any other is searched for.
    const auto* named = node.getAssignedPath() == path
                            ? &node
                            : m_tree->findNode(*path, path->getSegments().size(), node);
    if (named) {
        named->collectAssignedPaths(m_read);
    }
    for (const auto& below : m_read) {
        if (below != path) {
            path->addDependent(below);
        }
    }
    m_read.clear();
}

void FindEdgesVisitor::recordRead()
{
    for (const auto& path : m_read) {
        path->addDependent(m_currentPath);
    }
    m_read.clear();
}

// If the current path lies at or below the member, a join could wait for the path while the path
// waits for the join, and neither would ever be ready. The assigned paths are then listed one by
// one.
void FindEdgesVisitor::readMember(const SymbolTreeNode& member)
{
    for (const auto* node = m_currentNode; node; node = node->getParent()) {
        if (node == &member) {
            member.collectAssignedPaths(m_read);
            return;
        }
    }
    if (const auto& join = joinOf(member)) {
        m_read.push_back(join);
    }
}

// Returns one vertex that stands for all assigned paths under a node, made on first use and then
// reused. With 3 paths below and 4 readers this takes 3 + 4 = 7 edges instead of 3 * 4 = 12. A
// single path stands for itself, and a node with none keeps a null entry, which readMember skips.
const TopologicalPathPtr& FindEdgesVisitor::joinOf(const SymbolTreeNode& node)
{
    const auto [entry, added] = m_joins.try_emplace(&node);
    if (!added) {
        return entry->second;
    }
    node.collectAssignedPaths(m_below);
    if (m_below.size() == 1) {
        entry->second = m_below.front();
    } else if (m_below.size() > 1) {
        entry->second = TopologicalPath::create(nullptr);
        for (const auto& path : m_below) {
            path->addDependent(entry->second);
        }
        // The map is keyed by node address, so the joins are also listed in the order they were
        // made.
        m_joinOrder.push_back(entry->second);
    }
    m_below.clear();
    return entry->second;
}

// Searched for at most once per path, on the first name that needs it. The separate flag is
// required because a search without result gives null, which must be remembered too.
const SymbolTreeNode* FindEdgesVisitor::parentNode()
{
    if (!m_parentNodeFound) {
        m_parentNode =
            m_tree->findNode(*m_currentPath, m_currentPath->parentSegmentCount(), *m_currentNode);
        m_parentNodeFound = true;
    }
    return m_parentNode;
}

NodePtr FindEdgesVisitor::lookupValueSymbol(const std::string& name) const
{
    return m_document ? m_document->lookupValueSymbol(name) : nullptr;
}

void FindEdgesVisitor::visitChild(const ExprPtr& expression)
{
    if (expression) {
        expression->accept(*this);
    }
}

void FindEdgesVisitor::visitConstant(const ConstantPtr& constant)
{
    const auto& token = constant->getToken();
    if (token.kind != TokenType::Identifier) {
        return;
    }
    // A value symbol of the document takes precedence over a member of the same name beside the
    // current path.
    if (const auto symbol = lookupValueSymbol(token.text)) {
        m_read = m_tree->getAssignedPathsUnder(TopologicalPath::create(symbol));
    } else if (const auto* parent = parentNode()) {
        if (const auto* member = parent->childNamed(token.text)) {
            readMember(*member);
        }
    }
    recordRead();
}

void FindEdgesVisitor::visitMemberAccess(const MemberAccessPtr& access)
{
    if (!access->isIdentifierChain()) {
        visitChild(access->getOperand());
        return;
    }
    std::vector<std::string> names;
    access->collectSegments(names);
    bool found = false;
    std::string prefix;
    // Tries the shortest prefix first: for a.b.c it asks for a, then a.b, then a.b.c. The first
    // one that names a value symbol ends the search, and k tells the tree how many names it
    // covers.
    for (std::size_t k = 1; k <= names.size() && !found; ++k) {
        prefix += (k > 1 ? "." : "") + names[k - 1];
        if (const auto symbol = lookupValueSymbol(prefix)) {
            m_read =
                m_tree->getAssignedPathsOfMemberAccess(TopologicalPath::create(symbol), access, k);
            found = true;
        }
    }
    if (!found) {
        const auto* parent = parentNode();
        if (const auto* member = parent ? parent->memberAccessNode(access, 0) : nullptr) {
            readMember(*member);
        }
    }
    // Must be taken before recordRead empties the list. When the whole chain read nothing, its
    // operand is tried, so a.b.c falls back to a.b.
    const bool readNothing = m_read.empty();
    recordRead();
    if (readNothing) {
        visitChild(access->getOperand());
    }
}

void FindEdgesVisitor::visitCall(const CallPtr& call)
{
    const auto callee = call->getCallee();
    const auto method = call->getMethodDeclaration();
    // For x.f(y) both x and y are read, but f is not. A static method has no receiver to read,
    // while a call whose method is unresolved is treated as having one.
    if (callee && (!method || !method->isStatic())) {
        if (const auto access = callee->asMemberAccess()) {
            visitChild(access->getOperand());
        }
    }
    for (const auto& argument : call->getArguments()) {
        visitChild(argument);
    }
}

void FindEdgesVisitor::visitArray(const ArrayPtr& array)
{
    for (const auto& element : array->getElements()) {
        visitChild(element);
    }
}

void FindEdgesVisitor::visitInitializer(const InitializerPtr& initializer)
{
    for (const auto& element : initializer->getElements()) {
        visitChild(element);
    }
}

void FindEdgesVisitor::visitUnary(const UnaryPtr& operation)
{
    visitChild(operation->getOperand());
}

void FindEdgesVisitor::visitBinaryOp(const BinaryOpPtr& operation)
{
    visitChild(operation->getLeft());
    visitChild(operation->getRight());
}

void FindEdgesVisitor::visitIndexing(const IndexingPtr& indexing)
{
    visitChild(indexing->getArray());
    visitChild(indexing->getIndex());
}

} // namespace velmora
