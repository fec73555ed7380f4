// What a symbol tree holds below a node: its assigned paths, annotation paths and the paths of
// declarations that need no value, and the declared attributes left without one.

#include "velmora/SymbolTreeNode.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/SymbolTreeNodeRare.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora {

namespace {

// The source id of the document that holds a segment's token (a trait segment's token is the
// trait model's name).
std::string tokenSourceId(const TopologicalPath::Segment& segment)
{
    if (segment.node && segment.node->isTraitImpl()) {
        const auto trait = static_cast<const TraitImpl&>(*segment.node).getTraitModel();
        return trait ? trait->getSourceId() : std::string{};
    }
    return segment.getSourceId();
}

} // namespace

void SymbolTreeNode::collectAssignedPaths(PathList& out, SymbolTreeNodeList* nodes) const
{
    if (m_assignedPath) {
        out.push_back(m_assignedPath);
        if (nodes) {
            nodes->push_back(this);
        }
    }
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectAssignedPaths(out, nodes);
    }
}

void SymbolTreeNode::collectAnnotationPaths(PathList& out, SymbolTreeNodeList* nodes) const
{
    if (m_rare) {
        const auto& annotations = m_rare->annotations;
        out.insert(out.end(), annotations.begin(), annotations.end());
        if (nodes) {
            nodes->insert(nodes->end(), annotations.size(), this);
        }
    }
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectAnnotationPaths(out, nodes);
    }
}

void SymbolTreeNode::appendDeclaration(TopologicalPath& path) const
{
    const auto names = m_declaration->getTargetSegments().size();
    // A root's own segments begin every path of its tree.
    if (!m_parent) {
        return;
    }
    std::size_t below = 1;
    for (const auto* above = m_parent; above->m_parent && !above->m_declaration;
         above = above->m_parent) {
        ++below;
    }
    path.appendNode(m_declaration, names - std::min(below, names));
}

void SymbolTreeNode::collectValuelessDeclarationPaths(PathList& out, TopologicalPath& path,
                                                      ValuelessModels& models,
                                                      SymbolTreeNodeList* nodes) const
{
    SymbolTreeNodeList declared;
    collectValuelessDeclarationPaths(out, path, declared, models, nodes);
}

void SymbolTreeNode::collectValuelessDeclarationPaths(PathList& out, TopologicalPath& path,
                                                      SymbolTreeNodeList& declared,
                                                      ValuelessModels& models,
                                                      SymbolTreeNodeList* nodes) const
{
    if (!m_declaration) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->collectValuelessDeclarationPaths(out, path, declared, models, nodes);
        }
        return;
    }
    if (declaresValuelessModel(models)) {
        // The path is built only here: most declarations are not of valueless models.
        auto valueless = TopologicalPath::prefix(path.shared_from_this(), 0);
        for (const auto* above : declared) {
            above->appendDeclaration(*valueless);
        }
        appendDeclaration(*valueless);
        out.push_back(std::move(valueless));
        if (nodes) {
            nodes->push_back(this);
        }
    }
    declared.push_back(this);
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectValuelessDeclarationPaths(out, path, declared, models, nodes);
    }
    declared.pop_back();
}

void SymbolTreeNode::checkCompleteness(TopologicalPath& path, ErrorReporter& reporter,
                                       ValuelessModels& models) const
{
    if (!m_declaration) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->checkCompleteness(path, reporter, models);
        }
        return;
    }
    if (m_assignedPath) {
        return;
    }
    if (declaresValuelessModel(models)) {
        return;
    }
    const auto length = path.getSegments().size();
    appendDeclaration(path);
    if (m_firstChild) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->checkCompleteness(path, reporter, models);
        }
    } else {
        // File, line and column all come from the document holding the position's token.
        const auto& segments = path.getSegments();
        const auto parent = path.parent();
        const auto* at = segments.size() >= 2             ? &segments[1]
                         : !parent->getSegments().empty() ? &parent->getSegments().back()
                                                          : nullptr;
        const auto position = at ? at->getToken() : Token{};
        const auto owningModel = m_declaration->getOwningModel();
        const auto sourceId =
            at ? tokenSourceId(*at) : (owningModel ? owningModel->getSourceId() : "");
        reporter.reportError(MissingAssignmentError::create(position.line, position.column,
                                                            sourceId, path.toMemberString()));
    }
    path.truncate(length);
}

} // namespace velmora
