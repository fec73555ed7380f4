#pragma once

#include "kvoSDK/Assembly.h"

#include <vector>

namespace kvoSDK {

// An assembly of linked bodies (the nodes of a track) whose collision groups are given to the
// structure as a whole.
class LinkedStructure : public Assembly {
public:
    using Assembly::Assembly;

    // Puts every geometry of the structure's bodies in the group, those made later too. False
    // when the structure is already in it.
    virtual bool addGroup(const kvo::Name& name);
    const std::vector<kvo::Name>& getGroupNames() const { return m_groups; }

protected:
    // Puts the geometries of a body of the structure in the structure's groups.
    void applyGroups(kvo::RigidBody* body) const;

private:
    std::vector<kvo::Name> m_groups;
};

} // namespace kvoSDK
