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

FindEdgesVisitor::FindEdgesVisitor(SymbolTreePtr tree) : m_tree(std::move(tree)) {}

void FindEdgesVisitor::visitPath(const TopologicalPathPtr& path)
{
    const auto value = path->getValue();
    if (!value) {
        return;
    }
    m_currentPath = path;
    m_parentPath.reset();
    m_document = path->getSegments().back().getDocument();
    value->accept(*this);
}

void FindEdgesVisitor::addDescendantEdges(const TopologicalPathPtr& path)
{
    for (const auto& below : m_tree->getAssignedPathsUnder(path)) {
        if (below != path) {
            path->addDependent(below);
        }
    }
}

void FindEdgesVisitor::record(const PathList& paths)
{
    for (const auto& path : paths) {
        path->addDependent(m_currentPath);
    }
}

const TopologicalPathPtr& FindEdgesVisitor::parentPath()
{
    if (!m_parentPath) {
        m_parentPath = m_currentPath->parent();
    }
    return m_parentPath;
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
    const auto token = constant->getToken();
    if (token.kind != TokenType::Identifier) {
        return;
    }
    if (const auto symbol = lookupValueSymbol(token.text)) {
        record(m_tree->getAssignedPathsUnder(TopologicalPath::create(symbol)));
    } else {
        record(m_tree->getAssignedPathsOfMember(parentPath(), token));
    }
}

void FindEdgesVisitor::visitMemberAccess(const MemberAccessPtr& access)
{
    if (!access->isIdentifierChain()) {
        visitChild(access->getOperand());
        return;
    }
    std::vector<std::string> names;
    access->collectSegments(names);
    PathList read;
    bool found = false;
    std::string prefix;
    for (std::size_t k = 1; k <= names.size() && !found; ++k) {
        prefix += (k > 1 ? "." : "") + names[k - 1];
        if (const auto symbol = lookupValueSymbol(prefix)) {
            read = m_tree->getAssignedPathsOfMemberAccess(TopologicalPath::create(symbol), access,
                                                          k);
            found = true;
        }
    }
    if (!found) {
        read = m_tree->getAssignedPathsOfMemberAccess(parentPath(), access, 0);
    }
    record(read);
    if (read.empty()) {
        visitChild(access->getOperand());
    }
}

void FindEdgesVisitor::visitCall(const CallPtr& call)
{
    const auto callee = call->getCallee();
    const auto method = call->getMethodDeclaration();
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
