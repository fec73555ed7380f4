#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of tracks lands: they map nothing.
kvo::ref_ptr<kvoVehicle::Track> VelmoraToKvoMapper::mapTrackSystem(const TrackSystemPtr&)
{
    return {};
}

} // namespace kvovelmora
