#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of surface contact definitions lands: they map nothing.
void VelmoraToKvoMapper::mapSurfaceContactDefinition(const SurfaceContactModelPtr&) {}

} // namespace kvovelmora
