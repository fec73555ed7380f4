#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of terrains and shovels lands: they map nothing.
kvoSDK::AssemblyRef VelmoraToKvoMapper::mapTerrain(const TerrainPtr&)
{
    return {};
}

void VelmoraToKvoMapper::mapShovel(const ShovelPtr&) {}

} // namespace kvovelmora
