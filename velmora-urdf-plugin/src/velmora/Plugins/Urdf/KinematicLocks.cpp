// Kinematic groups: links without mass properties that fixed joints join to a root link are
// locked to it, with a negligible mass each.

#include "UrdfPluginImpl.h"

#include "velmora/Array.h"
#include "velmora/Constant.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {

namespace {

bool isFixed(const urdf::JointSharedPtr& joint)
{
    return joint && joint->type == urdf::Joint::FIXED;
}

// One link whose neighbours are being tried: its children in urdfdom's order, then its parent.
struct Visit {
    urdf::LinkSharedPtr link;
    std::size_t nextChild = 0;
    bool parentTried = false;
};

} // namespace

void UrdfPluginImpl::collectKinematicGroup(const urdf::LinkSharedPtr& link,
                                           const urdf::LinkSharedPtr& root)
{
    // Depth first, children before the parent, as a recursion would go; an explicit stack, so
    // that a long chain of fixed links needs no deep call stack.
    const auto joins = [this](const urdf::LinkSharedPtr& candidate) {
        return candidate && !candidate->inertial && m_kinematicGroupRoot.count(candidate) == 0;
    };
    std::vector<Visit> stack{{link}};
    while (!stack.empty()) {
        auto& visit = stack.back();
        urdf::LinkSharedPtr next;
        if (visit.nextChild < visit.link->child_links.size()) {
            const auto& child = visit.link->child_links[visit.nextChild++];
            if (joins(child) && isFixed(child->parent_joint)) {
                next = child;
            }
        } else if (!visit.parentTried) {
            visit.parentTried = true;
            const auto parent = visit.link->getParent();
            if (isFixed(visit.link->parent_joint) && joins(parent)) {
                next = parent;
            }
        } else {
            stack.pop_back();
            continue;
        }
        if (next) {
            m_kinematicGroupRoot.emplace(root, root);
            m_kinematicGroupRoot[next] = root;
            m_kinematicGroups.emplace(root, next);
            stack.push_back({next});
        }
    }
}

void UrdfPluginImpl::addKinematicLocks(const ModelDeclPtr& robot)
{
    // The groups in the order of their roots' names, so that every parse writes them alike.
    std::vector<urdf::LinkSharedPtr> roots;
    for (auto group = m_kinematicGroups.begin(); group != m_kinematicGroups.end();
         group = m_kinematicGroups.upper_bound(group->first)) {
        roots.push_back(group->first);
    }
    std::sort(roots.begin(), roots.end(),
              [](const urdf::LinkSharedPtr& a, const urdf::LinkSharedPtr& b) {
                  return a->name < b->name;
              });
    for (const auto& root : roots) {
        auto lockName = root->name;
        std::vector<std::string> names{root->name};
        if (!root->inertial) {
            addDummyInertia(root->name, robot);
        }
        const auto [first, last] = m_kinematicGroups.equal_range(root);
        for (auto member = first; member != last; ++member) {
            const auto& name = member->second->name;
            lockName += "_" + name;
            names.push_back(name);
            addDummyInertia(name, robot);
        }
        lockName += "_kinematic_lock";
        // The lock stands at its root link's element.
        setPosition(linkPositions(root->name).link);
        std::vector<ExprPtr> bodies;
        for (const auto& name : names) {
            bodies.push_back(Constant::create(identifier(name)));
        }
        const auto bodiesAssignment =
            VarAssignment::create({identifier("bodies")}, Token::none(), {}, {}, {},
                                  Array::create(std::move(bodies), Token::none(), Token::none()));
        robot->addMember(VarAssignment::create(
            {identifier(lockName)}, Token::keyword(TokenType::Is),
            identifiers({"Physics", "KinematicLock"}), {}, {bodiesAssignment}, nullptr));
    }
}

} // namespace velmora::Plugins::Urdf
