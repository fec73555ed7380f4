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

std::size_t SymbolTreeNode::firstDeclaredName() const
{
    const auto names = m_declaration->getTargetSegments().size();
    if (!m_parent) {
        return names;
    }
    std::size_t below = 1;
    for (const auto* above = m_parent; above->m_parent && !above->m_declaration;
         above = above->m_parent) {
        ++below;
    }
    return names - std::min(below, names);
}

void SymbolTreeNode::appendDeclaration(TopologicalPath& path) const
{
    path.appendNode(m_declaration->asVarAssignment(), firstDeclaredName());
}

// One collection of the paths of declarations that need no value. The walking path holds the
// root's segments, then those of the declared nodes from the root down to the node visited (in
// `declared`, that node excluded), but only of the first `synced` of them, each with the path's
// length after it: the path is brought up to date only for a path to extend, as most
// declarations are not of valueless models.
struct SymbolTreeNode::ValuelessWalk {
    PathList& out;
    const TopologicalPathPtr& path;
    ValuelessModels& models;
    SymbolTreeNodeList* nodes;
    std::size_t rootLength = path->getSegments().size();
    SymbolTreeNodeList declared{};
    std::vector<std::size_t> lengths{};
    std::size_t synced = 0;

    void sync()
    {
        path->truncate(synced == 0 ? rootLength : lengths[synced - 1]);
        lengths.resize(declared.size());
        for (; synced < declared.size(); ++synced) {
            declared[synced]->appendDeclaration(*path);
            lengths[synced] = path->getSegments().size();
        }
    }
};

void SymbolTreeNode::collectValuelessDeclarationPaths(PathList& out, const TopologicalPathPtr& path,
                                                      ValuelessModels& models,
                                                      SymbolTreeNodeList* nodes) const
{
    ValuelessWalk walk{.out = out, .path = path, .models = models, .nodes = nodes};
    collectValuelessDeclarationPaths(walk);
    path->truncate(walk.rootLength);
}

void SymbolTreeNode::collectValuelessDeclarationPaths(ValuelessWalk& walk) const
{
    if (!m_declaration) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->collectValuelessDeclarationPaths(walk);
        }
        return;
    }
    if (declaresValuelessModel(walk.models)) {
        // The paths of one body share the walking path's segments up to it.
        walk.sync();
        walk.out.push_back(TopologicalPath::extend(walk.path, m_declaration->asVarAssignment(),
                                                   firstDeclaredName()));
        if (walk.nodes) {
            walk.nodes->push_back(this);
        }
    }
    walk.declared.push_back(this);
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectValuelessDeclarationPaths(walk);
    }
    walk.declared.pop_back();
    walk.synced = std::min(walk.synced, walk.declared.size());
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
