#pragma once

// The order in which an object lists the dynamic members its model declaration names.

#include "velmora/DynamicFields.h"
#include "velmora/Node.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::Core {

// The member orders of the declarations instantiated by one evaluation. The order of a model
// names its members, each at its first place: the base-most model first and the model itself
// last; within a model the members of its traits (a trait's base trait first) before its own,
// each in source order; then the members named by the nested assignments of `block`, the
// assignment whose indented block fills the object (may be null), in source order. An assignment
// names the member of its first target name ("arm.kinematics: ..." names "arm"). A base chain
// that loops back on itself ends where it would repeat a model.
//
// Models of one shape (the same members in the same order) share one order, so that a load of
// many such models keeps one copy of their member names.
class MemberOrders {
public:
    std::shared_ptr<const MemberOrder> orderOf(const velmora::ModelDeclPtr& model,
                                               const velmora::VarAssignPtr& block);

private:
    // Fills m_names with the member names in order, each once; answers their order when a
    // model of many members made it on the way, else an empty one.
    MemberOrder listNames(const velmora::ModelDeclaration& model,
                          const velmora::VarAssignment* block);

    // A declaration and filling block, found by address; the entry holds both.
    using DeclarationKey =
        std::pair<const velmora::ModelDeclaration*, const velmora::VarAssignment*>;
    struct DeclarationKeyHash {
        std::size_t operator()(const DeclarationKey& key) const noexcept
        {
            const std::hash<const void*> hash;
            return hash(key.first) ^ (hash(key.second) * 31);
        }
    };
    struct Known {
        velmora::ModelDeclPtr model;
        velmora::VarAssignPtr block;
        std::shared_ptr<const MemberOrder> order;
    };

    // Per declaration and filling block.
    std::unordered_map<DeclarationKey, Known, DeclarationKeyHash> m_byDeclaration;
    // Per shape: the names in order, each followed by a zero byte.
    std::unordered_map<std::string, std::shared_ptr<const MemberOrder>> m_byShape;
    // Reused by every listing; the names view the assignments' tokens.
    std::vector<std::string_view> m_names;
    std::string m_shape;
};

} // namespace velmora::Core
