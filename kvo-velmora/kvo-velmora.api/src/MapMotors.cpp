#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of motors, ranges and springs lands: they map nothing.
void VelmoraToKvoMapper::mapMotorsRangesAndSprings(const SystemPtr&, kvoSDK::Assembly&) {}

} // namespace kvovelmora
