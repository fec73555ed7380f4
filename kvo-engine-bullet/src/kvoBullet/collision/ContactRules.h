#pragma once

#include "kvoCollide/Geometry.h"
#include "kvoCollide/Space.h"
#include "kvoSDK/MaterialManager.h"

class btCollisionShape;

namespace kvoBullet {

// What a simulation says about a contact between two geometries: whether they may touch at
// all, and with which friction and restitution.
struct ContactRules {
    const kvoCollide::Space* space = nullptr;
    const kvoSDK::MaterialManager* materials = nullptr;
};

// Carried by the solver shape of each geometry (its user pointer), so that the contact hooks
// find the geometry and its simulation's rules.
struct GeometryTag {
    kvoCollide::GeometryRef geometry;
    const ContactRules* rules = nullptr;
};

// The one overlap filter: false when either geometry has its collisions off, or some pair of
// their collision groups (by id or by name) is disabled in the space.
bool mayCollide(const GeometryTag& a, const GeometryTag& b);

// Installs the solver's contact hooks: the filter above for every pair of geometries, and the
// friction and restitution of each new contact point from the pair's contact material (the
// engine's default values for a pair without one). Solver objects that carry tagged shapes
// must set the custom material callback flag.
void installContactHooks();

} // namespace kvoBullet
