#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of actuators lands: they map nothing.
void VelmoraToKvoMapper::mapActuators() {}

} // namespace kvovelmora
