// The default-material test of terrain materials.

#include "velmora/Terrain/TerrainMaterial.h"

namespace velmora::Terrain {

bool TerrainMaterial::is_default_terrain_material()
{
    return unique_name() == "default";
}

} // namespace velmora::Terrain
