/*
 * Builds the object tree of a model by working through its attribute paths in their sorted order.
 * For each path evalPath walks to the object that holds the last member, has the value computed by
 * the expression evaluator and stores it there. Neighbouring paths tend to share their first
 * segments, so the steps of the last walk are kept in m_walk and taken over where they still
 * match. Whatever may change a member on that walk has to cut it back or clear it, or a later path
 * would store its value in an outdated object.
 */
#include "velmora/Evaluator.h"

#include "velmora/Annotation.h"
#include "velmora/Document.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora::Core {

// The parameters are moved from, so the expression evaluator is given the members; this works
// because m_registry and m_errorReporter are declared, and therefore initialised, before it.
Evaluator::Evaluator(std::shared_ptr<Registry> registry,
                     std::shared_ptr<velmora::ErrorReporter> errorReporter)
    : m_registry(std::move(registry))
    , m_errorReporter(std::move(errorReporter))
    , m_expressionEvaluator(std::make_shared<ExpressionEvaluator>(m_registry, m_errorReporter))
{}

std::shared_ptr<Object> Evaluator::getOrCreateTargetInstance(const std::shared_ptr<Object>& root,
                                                             const velmora::TopologicalPath& path,
                                                             std::size_t segmentCount)
{
    // walkStart reads the first segment, so a path without segments has to end here.
    if (path.getSegments().empty()) {
        return nullptr;
    }
    return walkMembers(root, path, walkStart(root, path), segmentCount);
}

std::shared_ptr<Object> Evaluator::walkStart(const std::shared_ptr<Object>& root,
                                             const velmora::TopologicalPath& path)
{
    const auto& first = path.getSegments().front();
    return first.isConstModel()
               ? m_expressionEvaluator->createInstance(first.node->asModelDeclaration(), nullptr)
               : root;
}

// The step that reached the changed object stays, since the way to it is the same as before. With
// steps root, a, b and a change to a, the steps root and a remain.
void Evaluator::forgetWalkAfter(const Object& changed)
{
    const auto found = std::find_if(m_walk.begin(), m_walk.end(),
                                    [&](const WalkStep& step) { return step.reached == &changed; });
    if (found != m_walk.end()) {
        m_walk.erase(found + 1, m_walk.end());
    }
}

std::shared_ptr<Object> Evaluator::walkMembers(const std::shared_ptr<Object>& root,
                                               const velmora::TopologicalPath& path,
                                               const std::shared_ptr<Object>& start,
                                               std::size_t segmentCount, std::size_t known)
{
    const auto& segments = path.getSegments();
    // The name of an object created on the way: the root's name and the member names up to
    // the segment; built only when an object is created.
    const auto instanceName = [&](std::size_t last) {
        // For a root named Car and the member segments engine and piston, last = 2 gives
        // "Car.engine.piston".
        std::string name = segments.front().isConstModel() ? segments.front().getFullName()
                           : root->getDeclaration()        ? root->getDeclaration()->getName()
                                                           : root->getName();
        for (std::size_t i = 1; i <= last; ++i) {
            if (segments[i].isMember()) {
                name += '.';
                name += segments[i].name.view();
            }
        }
        return name;
    };
    // A step is taken over while its object lives: a reference on the way may have lost its
    // object since, as the walk would find.
    const auto sameStep = [&](std::size_t i) {
        // Both node and index are compared because one node's target can span several segments,
        // which the node alone would not tell apart.
        return m_walk[i].node == segments[i].node.get() && m_walk[i].index == segments[i].index &&
               !m_walk[i].object.expired();
    };
    const std::size_t end = std::min(segmentCount, segments.size());
    std::size_t taken = std::min(known, end);
    // Step 0 stands for the start object itself, so taken is at least 1 from here on and
    // m_walk[taken - 1] exists. With a segmentCount of 0 the walk returns the start.
    if (taken == 0) {
        if (m_walk.empty() || m_walk.front().reached != start.get() || !sameStep(0)) {
            m_walk.assign(1, WalkStep{segments.front().node.get(), segments.front().index,
                                      start.get(), start});
        }
        taken = 1;
    }
    // After a walk over Car, engine, piston, a path over Car, engine, valve takes over two steps:
    // the loop stops at index 2, and the walk goes on from the engine object.
    while (taken < end && taken < m_walk.size() && sameStep(taken)) {
        ++taken;
    }
    auto current = m_walk[taken - 1].object.lock();
    // The old tail is cut only when new steps are about to be appended. A path that needs just the
    // first part of a longer walk leaves the rest for the paths after it.
    if (taken < end) {
        m_walk.resize(taken);
    }
    const auto keep = [&](std::size_t i) {
        m_walk.push_back(
            WalkStep{segments[i].node.get(), segments[i].index, current.get(), current});
    };
    // A walk that cannot go on ends the evaluation: it says where, at the member's name.
    const auto stuckAt = [&](const velmora::TopologicalPath::Segment& segment) {
        const auto token = segment.getToken();
        m_errorReporter->reportError(velmora::Error::create(velmora::RuntimeError::NotInstantiated,
                                                            token.line, token.column,
                                                            segment.getSourceId()));
        return nullptr;
    };
    for (std::size_t i = taken; i < end; ++i) {
        const auto& segment = segments[i];
        // Such a segment leads to no other object. Its step is recorded all the same, because
        // m_walk[i] must keep matching segments[i].
        if (segment.isModelOrTrait()) {
            keep(i);
            continue;
        }
        const auto& member = segment.name.str();
        const auto value = current->getDynamic(member);
        if (value.isUndefined()) {
            const auto outerType = segment.outerType;
            const auto model = outerType ? outerType->asModelDeclaration() : nullptr;
            if (!model) {
                VELMORA_LOG_DEBUG("target type of {} in {} not found", member, path.toString(end));
                return stuckAt(segment);
            }
            const auto created = m_expressionEvaluator->createInstance(
                model, current, segment.node ? segment.node->asVarAssignment() : nullptr);
            // The shared instance of a const model already got its full name in createInstance and
            // must not be renamed after the place that happens to use it.
            if (!model->isConst()) {
                created->setName(instanceName(i));
            }
            // Stored at once, so that later paths through this member find the same object instead
            // of making another.
            current->setDynamic(member, Any(created));
            current = created;
            keep(i);
            continue;
        }
        current = value.asObject();
        if (!current) {
            // A reference whose object is gone: nothing can be reached through it.
            return stuckAt(segment);
        }
        keep(i);
    }
    return current;
}

Any Evaluator::evalValue(const velmora::TopologicalPath& path,
                         const std::shared_ptr<Object>& holder)
{
    const auto& last = path.getSegments().back();
    const auto type = last.getType();
    if (const auto expression = path.getValue()) {
        // Native code may change any object it reaches, including those on the kept walk. A raised
        // count therefore drops the whole walk, also when the evaluation gave no value.
        const auto nativeCalls = m_expressionEvaluator->getNativeCallCount();
        Any value = m_expressionEvaluator->evaluate(expression, type);
        if (m_expressionEvaluator->getNativeCallCount() != nativeCalls) {
            m_walk.clear();
        }
        return value;
    }
    // A member without an expression still gets an object when its declared type is a model; the
    // holder becomes the owner, and the assignment's block tells which further members to list.
    if (const auto model = type ? type->asModelDeclaration() : nullptr) {
        return Any(
            m_expressionEvaluator->createInstance(model, holder, last.node->asVarAssignment()));
    }
    return Any();
}

bool Evaluator::evalPath(const std::shared_ptr<Object>& root,
                         const velmora::TopologicalPathPtr& path)
{
    const auto& last = path->getSegments().back();
    if (last.node->isAnnotation()) {
        const auto holder = getOrCreateTargetInstance(root, *path, path->getSegments().size() - 1);
        if (holder) {
            holder->addAnnotation(std::static_pointer_cast<velmora::Annotation>(last.node));
        }
        return holder != nullptr;
    }

    // Two objects matter here: unqualified names are read from the current object, while the value
    // is stored in the holder. With 4 segments and a parent count of 2, the first 2 segments lead
    // to the current object and the first 3 to the holder.
    const auto parentSegments = path->parentSegmentCount();
    const auto start = walkStart(root, *path);
    const auto current =
        parentSegments == 0 ? root : walkMembers(root, *path, start, parentSegments);
    if (!current) {
        return false;
    }
    m_expressionEvaluator->setCurrentObject(current);
    // A segment without a document leaves the one set before in use.
    if (auto document = last.getDocument()) {
        m_expressionEvaluator->setDocument(std::move(document));
    }
    // The holder's members extend the current object's: the walk goes on from there.
    const auto holder =
        walkMembers(root, *path, start, path->getSegments().size() - 1, parentSegments);
    if (!holder) {
        return false;
    }
    const auto& member = last.name.str();

    Any value = evalValue(*path, holder);

    if (value.isObject()) {
        const auto object = value.asObject();
        const bool isConst =
            object && object->getDeclaration() && object->getDeclaration()->isConst();
        // A const model's instance is shared by its users, so it gets neither a name nor an owner
        // from this member. An object that already has a name keeps it.
        if (object && !isConst) {
            if (object->getName().empty()) {
                object->setName(holder->getName() + "." + member);
            }
            // The root is held by nobody, also when a member refers to it, and an object that
            // owns the holder is referred to, not held (setDynamic holds it weakly). An object
            // made without owner may already refer to its new owners.
            if (!object->getOwner() && object != root && !object->ownsOrIs(*holder)) {
                object->setOwner(holder);
                object->holdOwnersWeakly();
                forgetWalkAfter(*object);
            }
        }
    }
    if (value.isUndefined()) {
        VELMORA_LOG_DEBUG("Failed to evaluate value of assignment to {}", path->toString());
        // A failure that no stage has explained yet must not let the load pass with the member
        // unset: it is reported at the member.
        if (m_errorReporter->getErrors().empty()) {
            const auto token = last.getToken();
            m_errorReporter->reportError(
                velmora::Error::create(velmora::RuntimeError::NotInstantiated, token.line,
                                       token.column, last.getSourceId()));
        }
        // A member without a value does not end the evaluation: the member stays unset and the
        // next path is evaluated. Only a missing holder returns false.
        return true;
    }
    holder->setDynamic(member, std::move(value));
    // The member may have held another object until now, and steps beyond the holder could still
    // lead to that one.
    forgetWalkAfter(*holder);
    if (last.node->isVarAssignment() &&
        static_cast<const velmora::VarAssignment&>(*last.node).hasTypeSegments()) {
        holder->addDeclaredMember(member);
    }
    return true;
}

std::shared_ptr<Object> Evaluator::evalModel(const velmora::ModelDeclPtr& modelDeclaration)
{
    // Each path is let go of once evaluated: the slabs of paths it empties go back to the heap,
    // where the objects take their room in one piece.
    auto paths = modelDeclaration->takeSortedAssignments();
    for (const auto& path : paths) {
        path->releaseDependents();
    }
    if (auto document = modelDeclaration->getOwningDocument()) {
        m_expressionEvaluator->setDocument(std::move(document));
    }
    const auto root = m_expressionEvaluator->createInstance(modelDeclaration, nullptr);
    root->setName(modelDeclaration->getName());
    // Steps left from an earlier model must not be taken over into this tree.
    m_walk.clear();

    for (auto& path : paths) {
        // Moving the path into a local releases it at the end of this round, also when the round
        // is cut short by continue.
        const auto evaluated = std::move(path);
        if (!evaluated->isValid() || evaluated->getSegments().empty()) {
            continue;
        }
        const auto& first = evaluated->getSegments().front().node;
        // Document-level values are not members of the root; the expression evaluator computes
        // them when an expression names them.
        if (first->isVarAssignment() &&
            static_cast<const velmora::VarAssignment&>(*first).isTopLevel()) {
            continue;
        }
        if (!evalPath(root, evaluated)) {
            m_walk.clear();
            return nullptr;
        }
    }
    m_walk.clear();
    collectObjects(root);
    return root;
}

void Evaluator::collectObjects(const std::shared_ptr<Object>& root)
{
    m_registry->addObject(root);
    m_registry->addReachableObjects(*root);
    // Const instances have no owner, so they are gone through separately. The evaluator keeps them
    // across models, which means a later call passes the earlier ones again.
    for (const auto& instance : m_expressionEvaluator->getConstInstances()) {
        m_registry->addReachableObjects(*instance);
    }
}

} // namespace velmora::Core
