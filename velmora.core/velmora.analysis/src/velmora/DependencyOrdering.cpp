#include "velmora/DependencyOrdering.h"

#include "velmora/CycleFoundError.h"
#include "velmora/FindEdgesVisitor.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"

#include <unordered_set>

namespace velmora {

namespace {

// Reports every inner attribute of an assigned path (naming `node`) that holds a model
// reference while the path writes below it. `along` is room for the nodes of the path's
// prefixes, found once the first such attribute is met.
void reportWritesThroughReferences(const TopologicalPathPtr& path, const SymbolTreeNode& node,
                                   const SymbolTree& tree, ErrorReporter& errorReporter,
                                   SymbolTreeNodeList& along)
{
    const auto& segments = path->getSegments();
    bool found = false;
    for (std::size_t i = 1; i + 1 < segments.size(); ++i) {
        const auto& segment = segments[i];
        if (!segment.isMember() || !segment.node->isVarAssignment()) {
            continue;
        }
        const auto type = segment.getType();
        if (!type || !type->isModelDeclaration()) {
            continue;
        }
        if (!found) {
            tree.findNodesAlong(*path, node, along);
            found = true;
        }
        if (SymbolTree::holdsModelReference(along[i + 1])) {
            const auto token = segment.getToken();
            const auto written = TopologicalPath::firstSegments(path, i + 1);
            errorReporter.reportError(ReferencesAreReadOnly::create(token.line, token.column,
                                                                    segments.back().getSourceId(),
                                                                    written->toMemberString()));
        }
    }
}

// Kahn's algorithm over the edges stored in the paths and joins, appending the paths to
// `sorted` in order; a join, ready when all it joins is, gives nothing to the output. Ready
// vertices form a stack: the one pushed last is taken first. The lists and the dependents hold
// every vertex and stay as they are while sorting, so the stack holds their pointers by address.
void sortByDependencies(const PathList& assigned, const PathList& joins, PathList& sorted)
{
    std::size_t vertexCount = 0;
    for (const auto* vertices : {&assigned, &joins}) {
        vertexCount += vertices->size();
        for (const auto& vertex : *vertices) {
            for (const auto& dependent : vertex->getDependents()) {
                dependent->addInDegree(1);
            }
        }
    }
    std::vector<const TopologicalPathPtr*> ready;
    ready.reserve(vertexCount);
    for (const auto* vertices : {&assigned, &joins}) {
        for (const auto& vertex : *vertices) {
            if (vertex->getInDegree() == 0) {
                ready.push_back(&vertex);
            }
        }
    }
    while (!ready.empty()) {
        const auto& vertex = *ready.back();
        ready.pop_back();
        for (const auto& dependent : vertex->getDependents()) {
            if (dependent->getInDegree() == 0) {
                continue;
            }
            dependent->addInDegree(-1);
            if (dependent->getInDegree() == 0) {
                ready.push_back(&dependent);
            }
        }
        if (!vertex->getSegments().empty()) {
            sorted.push_back(vertex);
        }
    }
}

} // namespace

void orderAssignments(const ModelDeclPtr& model, SymbolTreePtr tree,
                      const std::shared_ptr<ErrorReporter>& errorReporter)
{
    if (!model || !tree) {
        return;
    }
    // Every path comes with the node it names: the queries below start there instead of
    // walking down from the root for each path.
    PathList assigned;
    SymbolTreeNodeList assignedNodes;
    tree->collectAssignedPaths(assigned, &assignedNodes);

    // The output holds the valueless declarations, then the assigned paths in evaluation
    // order, then the annotations; it is sized once, when the tree is gone. Outer types do not
    // depend on the order, so each path gets them while it is at hand.
    PathList output;
    PathList annotations;
    {
        SymbolTreeNodeList nodes;
        tree->collectValuelessDeclarationPaths(output, &nodes);
        const auto valueless = output.size();
        tree->collectAnnotationPaths(annotations, &nodes);
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const auto& path = k < valueless ? output[k] : annotations[k - valueless];
            path->setOuterTypes(tree->getOuterTypes(path, *nodes[k]));
        }
    }

    // One pass over the assigned paths does all the work on each while it is at hand; the
    // only errors it reports are the writes through references, in path order. The sort needs
    // only the paths and their edges: the tree goes first.
    PathList joins;
    {
        FindEdgesVisitor edges(tree);
        SymbolTreeNodeList along;
        SymbolTree::OuterTypesPass outerTypes;
        for (std::size_t k = 0; k < assigned.size(); ++k) {
            const auto& path = assigned[k];
            const auto& node = *assignedNodes[k];
            reportWritesThroughReferences(path, node, *tree, *errorReporter, along);
            edges.visitPath(path, node);
            edges.addDescendantEdges(path, node);
            tree->setOuterTypes(path, node, outerTypes);
        }
        joins = edges.takeJoins();
    }
    SymbolTreeNodeList().swap(assignedNodes);
    tree.reset();
    output.reserve(output.size() + assigned.size() + annotations.size());

    const auto sortedBegin = static_cast<std::ptrdiff_t>(output.size());
    sortByDependencies(assigned, joins, output);
    if (output.size() - static_cast<std::size_t>(sortedBegin) < assigned.size()) {
        const std::unordered_set<const TopologicalPath*> ordered = [&output, sortedBegin] {
            std::unordered_set<const TopologicalPath*> set;
            for (auto path = output.begin() + sortedBegin; path != output.end(); ++path) {
                set.insert(path->get());
            }
            return set;
        }();
        std::string nodes;
        for (const auto& path : assigned) {
            if (ordered.count(path.get())) {
                continue;
            }
            nodes += (nodes.empty() ? "" : ", ") + path->toMemberString();
            path->setValid(0);
            output.push_back(path);
        }
        errorReporter->reportError(CycleFoundError::create(
            model->getNameToken(), model->getSourceId(), model->getName(), nodes));
    }

    output.insert(output.end(), annotations.begin(), annotations.end());
    model->setSortedAssignments(std::move(output));
}

} // namespace velmora
