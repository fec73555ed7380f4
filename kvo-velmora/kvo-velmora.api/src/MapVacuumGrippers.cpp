#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of vacuum grippers lands: they map nothing.
std::vector<kvo::ref_ptr<kvoModel::SuctionGripper>>
VelmoraToKvoMapper::mapVacuumGripper(const VacuumGripperPtr&, kvoSDK::Assembly&)
{
    return {};
}

} // namespace kvovelmora
