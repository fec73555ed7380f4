/*
 * Keeps a list of distinct group names and puts them on the geometries of the structure's bodies.
 */
#include "kvoSDK/LinkedStructure.h"

#include <algorithm>

namespace kvoSDK {

bool LinkedStructure::addGroup(const kvo::Name& name)
{
    if (std::find(m_groups.begin(), m_groups.end(), name) != m_groups.end()) {
        return false;
    }
    m_groups.push_back(name);
    // A new group must also reach the bodies already here; applyGroups covers their geometries.
    for (const auto& body : getRigidBodies()) {
        applyGroups(body.get());
    }
    return true;
}

void LinkedStructure::applyGroups(kvo::RigidBody* body) const
{
    for (const auto& geometry : body->getGeometries()) {
        for (const auto& group : m_groups) {
            geometry->addGroup(group);
        }
    }
}

} // namespace kvoSDK
