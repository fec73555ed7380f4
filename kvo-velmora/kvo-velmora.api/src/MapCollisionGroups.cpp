#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of collision groups and kinematic locks lands: they map nothing.
kvo::MergedBodyRef VelmoraToKvoMapper::mapKinematicLock(const KinematicLockPtr&)
{
    return {};
}

void VelmoraToKvoMapper::mapCollisionGroup(const CollisionGroupPtr&) {}

void VelmoraToKvoMapper::disableCollisionPairs(const SystemPtr&) {}

} // namespace kvovelmora
