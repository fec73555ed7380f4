#include "velmora/DependencyOrdering.h"

#include "velmora/CycleFoundError.h"
#include "velmora/FindEdgesVisitor.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"

#include <unordered_set>

namespace velmora {

namespace {

// Reports every inner attribute of an assigned path that holds a model reference while the
// path writes below it.
void reportWritesThroughReferences(const PathList& assigned, const SymbolTree& tree,
                                   ErrorReporter& errorReporter)
{
    for (const auto& path : assigned) {
        const auto& segments = path->getSegments();
        for (std::size_t i = 1; i + 1 < segments.size(); ++i) {
            const auto& segment = segments[i];
            if (!segment.isMember() || !segment.node->isVarAssignment()) {
                continue;
            }
            const auto type = segment.getType();
            if (!type || !type->isModelDeclaration()) {
                continue;
            }
            if (tree.isModelReference(*path, i + 1)) {
                const auto token = segment.getToken();
                const auto written = TopologicalPath::firstSegments(path, i + 1);
                errorReporter.reportError(ReferencesAreReadOnly::create(
                    token.line, token.column, written->toMemberString(),
                    segments.back().getSourceId()));
            }
        }
    }
}

// Kahn's algorithm over the edges stored in the paths, appending them to `sorted` in order.
// Ready paths form a stack: the one pushed last is taken first.
void sortByDependencies(const PathList& assigned, PathList& sorted)
{
    for (const auto& path : assigned) {
        for (const auto& dependent : path->getDependents()) {
            dependent->addInDegree(1);
        }
    }
    PathList ready;
    for (const auto& path : assigned) {
        if (path->getInDegree() == 0) {
            ready.push_back(path);
        }
    }
    while (!ready.empty()) {
        const auto path = ready.back();
        ready.pop_back();
        for (const auto& dependent : path->getDependents()) {
            if (dependent->getInDegree() == 0) {
                continue;
            }
            dependent->addInDegree(-1);
            if (dependent->getInDegree() == 0) {
                ready.push_back(dependent);
            }
        }
        sorted.push_back(path);
    }
}

} // namespace

void orderAssignments(const ModelDeclPtr& model, const SymbolTreePtr& tree,
                      const std::shared_ptr<ErrorReporter>& errorReporter)
{
    if (!model || !tree) {
        return;
    }
    const auto assigned = tree->getAssignedPaths();
    reportWritesThroughReferences(assigned, *tree, *errorReporter);

    // The output holds the valueless declarations, then the assigned paths in evaluation
    // order, then the annotations; it is sized once.
    PathList output = tree->getValuelessDeclarationPaths();
    const auto annotations = tree->getAnnotationPaths();
    output.reserve(output.size() + assigned.size() + annotations.size());

    FindEdgesVisitor edges(tree);
    for (const auto& path : assigned) {
        edges.visitPath(path);
        edges.addDescendantEdges(path);
    }

    const auto sortedBegin = static_cast<std::ptrdiff_t>(output.size());
    sortByDependencies(assigned, output);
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
    for (const auto& path : output) {
        path->setOuterTypes(tree->getOuterTypes(path));
    }
    model->setSortedAssignments(std::move(output));
}

} // namespace velmora
