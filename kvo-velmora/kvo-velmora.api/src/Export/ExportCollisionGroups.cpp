#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "velmora/Array.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/VarAssignment.h"

#include <map>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// name is Simulation.DisableCollisionPair, group1 and group2 naming the two group members.
velmora::VarAssignPtr disabledPair(const std::string& name, const std::string& group1,
                                   const std::string& group2)
{
    return velmora::VarAssignment::create(
        {velmora::Token::identifier(name)}, velmora::Token::keyword(velmora::TokenType::Is),
        velmora::pathTokens("Simulation.DisableCollisionPair"), {},
        {velmora::valueAssignment("group1", velmora::Token::identifier(group1)),
         velmora::valueAssignment("group2", velmora::Token::identifier(group2))},
        nullptr);
}

} // namespace

void KvoToVelmoraMapper::mapCollisionGroups(const velmora::ModelDeclPtr& root)
{
    const auto state = m_simulation->getSpace()->findDisabledCollisionsState();
    // The member of each group a pair names and the paths of its geometries. Ordered, so that
    // each group is written once and exports repeat; named before the pairs that refer to them.
    struct Group {
        std::string member;
        std::vector<velmora::ExprPtr> geometries;
    };
    std::map<std::uint32_t, Group> idGroups;
    std::map<std::string, Group> nameGroups;
    for (const auto& [id1, id2] : state.getDisabledIds()) {
        idGroups.try_emplace(id1);
        idGroups.try_emplace(id2);
    }
    for (const auto& [name1, name2] : state.getDisabledNames()) {
        nameGroups.try_emplace(name1.str());
        nameGroups.try_emplace(name2.str());
    }
    for (auto& [id, group] : idGroups) {
        group.member = reserveMemberName("collision_group_id_" + std::to_string(id));
    }
    for (auto& [name, group] : nameGroups) {
        group.member = reserveMemberName("collision_group_name_" + exportedName(name));
    }

    for (const auto& [id1, id2] : state.getDisabledIds()) {
        root->addMember(
            disabledPair(reserveMemberName("disable_collisions_id_pair_" + std::to_string(id1) +
                                           "_" + std::to_string(id2)),
                         idGroups.at(id1).member, idGroups.at(id2).member));
    }
    for (const auto& [name1, name2] : state.getDisabledNames()) {
        root->addMember(disabledPair(
            reserveMemberName("disable_collisions_name_pair_" + exportedName(name1.str()) + "_" +
                              exportedName(name2.str())),
            nameGroups.at(name1.str()).member, nameGroups.at(name2.str()).member));
    }

    // One pass over the shapes written, in creation order, hands each to its groups: the time
    // grows with the shapes and their groups, not with the shapes times the groups.
    for (const auto& [geometry, path] : m_geometryPaths) {
        const auto& groups = geometry->getGroups();
        for (const auto id : groups.getIds()) {
            if (const auto group = idGroups.find(id); group != idGroups.end()) {
                group->second.geometries.push_back(velmora::segmentsToExpression(path));
            }
        }
        for (const auto& name : groups.getNames()) {
            if (const auto group = nameGroups.find(name.str()); group != nameGroups.end()) {
                group->second.geometries.push_back(velmora::segmentsToExpression(path));
            }
        }
    }
    const auto write = [&](Group& group) {
        root->addMember(velmora::VarAssignment::create(
            {velmora::Token::identifier(group.member)},
            velmora::Token::keyword(velmora::TokenType::Is),
            velmora::pathTokens("Simulation.CollisionGroup"), {},
            {velmora::valueAssignment(velmora::pathTokens("geometries"),
                                      velmora::Array::create(std::move(group.geometries),
                                                             velmora::Token::none(),
                                                             velmora::Token::none()))},
            nullptr));
    };
    for (auto& [id, group] : idGroups) {
        write(group);
    }
    for (auto& [name, group] : nameGroups) {
        write(group);
    }
}

} // namespace kvovelmora
