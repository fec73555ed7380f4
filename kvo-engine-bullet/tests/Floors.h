#pragma once

// The kinds of static floor a body meets, each with its top face on the plane z = 0 around the
// origin: a box, a hull, a triangle mesh and a terrain's height field.

#include "Scene.h"
#include "kvoTerrain/Terrain.h"

namespace kvoBullet::test {

enum class Floor { box, hull, mesh, terrain };
inline constexpr Floor floors[] = {Floor::box, Floor::hull, Floor::mesh, Floor::terrain};

inline const char* floorName(Floor floor)
{
    switch (floor) {
    case Floor::box:
        return "a box floor";
    case Floor::hull:
        return "a hull floor";
    case Floor::mesh:
        return "a mesh floor";
    case Floor::terrain:
        return "a terrain";
    }
    return "";
}

// The floor's body; null for a terrain (20 m square, its samples at height 0), which meets
// everything by the defaults.
inline kvo::RigidBody* floorOf(Scene& scene, Floor floor)
{
    switch (floor) {
    case Floor::box:
        return scene.ground();
    case Floor::hull:
        return scene.hullGround();
    case Floor::mesh:
        return scene.meshGround(1);
    case Floor::terrain: {
        kvoTerrain::TerrainRef terrain(new kvoTerrain::Terrain(20, 20, 1.0, 1.0));
        scene.assembly->add(terrain.get());
        return nullptr;
    }
    }
    return nullptr;
}

} // namespace kvoBullet::test
