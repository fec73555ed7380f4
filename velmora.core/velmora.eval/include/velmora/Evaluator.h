#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/ExpressionEvaluator.h"
#include "velmora/Object.h"
#include "velmora/Registry.h"
#include "velmora/TopologicalPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora::Core {

// Turns one analysed and ordered model declaration into a tree of runtime objects: walks the
// model's ordered attribute paths, finds or creates the object holding each member and stores
// the member's value there. Afterwards every object of the tree is in the registry's object set.
class Evaluator {
public:
    Evaluator(std::shared_ptr<Registry> registry,
              std::shared_ptr<velmora::ErrorReporter> errorReporter);
    virtual ~Evaluator() = default;

    // The root object, or empty when an object on the way to a member cannot be found or made.
    // Takes the model's sorted paths: a model is evaluated once per ordering.
    std::shared_ptr<Object> evalModel(const velmora::ModelDeclPtr& modelDeclaration);

    // The object reached by walking the members of the path's first `segmentCount` segments
    // from the root, creating missing objects from the members' declared types.
    std::shared_ptr<Object> getOrCreateTargetInstance(const std::shared_ptr<Object>& root,
                                                      const velmora::TopologicalPath& path,
                                                      std::size_t segmentCount);

private:
    // One segment of the last walk: the segment's node and place in the node's target, and the
    // object the walk had reached after it, held weakly (as a reference on the way holds it).
    struct WalkStep {
        const velmora::Node* node;
        std::uint64_t index;
        const Object* reached;
        std::weak_ptr<Object> object;
    };

    // The object a walk along the path starts from: the root, or the shared instance of the
    // const model the path starts with.
    std::shared_ptr<Object> walkStart(const std::shared_ptr<Object>& root,
                                      const velmora::TopologicalPath& path);
    // Walks the members of segments [1, segmentCount) from `start` as getOrCreateTargetInstance
    // does from the root. The segments it shares with the last walk from the same start are
    // taken over from there; the first `known` steps of the last walk (a walk along this path
    // from `start` that nothing has changed since) are taken over unchecked.
    std::shared_ptr<Object> walkMembers(const std::shared_ptr<Object>& root,
                                        const velmora::TopologicalPath& path,
                                        const std::shared_ptr<Object>& start,
                                        std::size_t segmentCount, std::size_t known = 0);
    // The last walk is kept only up to the first step that reached `changed`, whose members
    // may now hold other objects.
    void forgetWalkAfter(const Object& changed);
    // The value of the path's last member: its expression's, or a new object of its declared
    // model; undefined when it has none.
    Any evalValue(const velmora::TopologicalPath& path, const std::shared_ptr<Object>& holder);
    // Evaluates one attribute path into its holder; false when no holder could be found.
    bool evalPath(const std::shared_ptr<Object>& root, const velmora::TopologicalPathPtr& path);
    void collectObjects(const std::shared_ptr<Object>& root);

    std::shared_ptr<Registry> m_registry;
    std::shared_ptr<velmora::ErrorReporter> m_errorReporter;
    std::shared_ptr<ExpressionEvaluator> m_expressionEvaluator;
    // The steps of the last walk, for as long as no member on it changed.
    std::vector<WalkStep> m_walk;
};

} // namespace velmora::Core
