#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvoCollide/CollisionGroupManager.h"

#include "velmora/Array.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/VarAssignment.h"

#include <map>
#include <string>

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
    // The member name of each group a pair names. Ordered, so that each group is written once
    // and exports repeat; named before the pairs that refer to them.
    std::map<std::uint32_t, std::string> idGroups;
    std::map<std::string, std::string> nameGroups;
    for (const auto& [id1, id2] : state.getDisabledIds()) {
        idGroups.try_emplace(id1);
        idGroups.try_emplace(id2);
    }
    for (const auto& [name1, name2] : state.getDisabledNames()) {
        nameGroups.try_emplace(name1.str());
        nameGroups.try_emplace(name2.str());
    }
    for (auto& [id, member] : idGroups) {
        member = reserveMemberName("collision_group_id_" + std::to_string(id));
    }
    for (auto& [name, member] : nameGroups) {
        member = reserveMemberName("collision_group_name_" + exportedName(name));
    }

    for (const auto& [id1, id2] : state.getDisabledIds()) {
        root->addMember(
            disabledPair(reserveMemberName("disable_collisions_id_pair_" + std::to_string(id1) +
                                           "_" + std::to_string(id2)),
                         idGroups.at(id1), idGroups.at(id2)));
    }
    for (const auto& [name1, name2] : state.getDisabledNames()) {
        root->addMember(disabledPair(reserveMemberName("disable_collisions_name_pair_" +
                                                       exportedName(name1.str()) + "_" +
                                                       exportedName(name2.str())),
                                     nameGroups.at(name1.str()), nameGroups.at(name2.str())));
    }
    const auto group = [&](const std::string& name, const auto& key) {
        std::vector<velmora::ExprPtr> geometries;
        for (const auto& [geometry, path] : m_geometryPaths) {
            if (kvoCollide::CollisionGroupManager::hasGroup(geometry->getGroups(), key)) {
                geometries.push_back(velmora::segmentsToExpression(path));
            }
        }
        root->addMember(velmora::VarAssignment::create(
            {velmora::Token::identifier(name)}, velmora::Token::keyword(velmora::TokenType::Is),
            velmora::pathTokens("Simulation.CollisionGroup"), {},
            {velmora::valueAssignment(velmora::pathTokens("geometries"),
                                      velmora::Array::create(std::move(geometries),
                                                             velmora::Token::none(),
                                                             velmora::Token::none()))},
            nullptr));
    };
    for (const auto& [id, member] : idGroups) {
        group(member, id);
    }
    for (const auto& [name, member] : nameGroups) {
        group(member, kvo::Name(name));
    }
}

} // namespace kvovelmora
