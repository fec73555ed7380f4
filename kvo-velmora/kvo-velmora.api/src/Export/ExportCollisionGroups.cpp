#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvoCollide/CollisionGroupManager.h"

#include "velmora/Array.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/VarAssignment.h"

#include <set>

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

void KvoToVelmoraMapper::mapCollisionGroups(const velmora::ModelDeclPtr& root) const
{
    const auto state = m_simulation->getSpace()->findDisabledCollisionsState();
    // Ordered, so that each group is written once and exports repeat.
    std::set<std::uint32_t> ids;
    std::set<std::string> names;
    for (const auto& [id1, id2] : state.getDisabledIds()) {
        root->addMember(disabledPair("disable_collisions_id_pair_" + std::to_string(id1) + "_" +
                                         std::to_string(id2),
                                     "collision_group_id_" + std::to_string(id1),
                                     "collision_group_id_" + std::to_string(id2)));
        ids.insert(id1);
        ids.insert(id2);
    }
    for (const auto& [name1, name2] : state.getDisabledNames()) {
        const auto group1 = exportedName(name1.str());
        const auto group2 = exportedName(name2.str());
        root->addMember(disabledPair("disable_collisions_name_pair_" + group1 + "_" + group2,
                                     "collision_group_name_" + group1,
                                     "collision_group_name_" + group2));
        names.insert(name1.str());
        names.insert(name2.str());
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
    for (const auto id : ids) {
        group("collision_group_id_" + std::to_string(id), id);
    }
    for (const auto& name : names) {
        group("collision_group_name_" + exportedName(name), kvo::Name(name));
    }
}

} // namespace kvovelmora
