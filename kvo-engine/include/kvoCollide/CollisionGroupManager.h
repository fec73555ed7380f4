/*
 * Static queries for whether a group set holds a group, by id or by name.
 */
#pragma once

#include "kvoCollide/CollisionGroupSet.h"

namespace kvoCollide {

class CollisionGroupManager {
public:
    static bool hasGroup(const CollisionGroupSet& groups, std::uint32_t id);
    static bool hasGroup(const CollisionGroupSet& groups, const kvo::Name& name);
};

} // namespace kvoCollide
