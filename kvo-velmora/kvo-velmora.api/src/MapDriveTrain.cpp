#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of the drive train lands: they map nothing.
kvoPowerLine::UnitRef VelmoraToKvoMapper::mapRotationalBody(const RotationalBodyPtr&)
{
    return {};
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapGear(const GearPtr&, const std::string&,
                                                       const SystemPtr&)
{
    return {};
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapGearBox(const GearBoxPtr&, const std::string&,
                                                          const SystemPtr&)
{
    return {};
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapDifferential(const DifferentialPtr&,
                                                               const std::string&, const SystemPtr&)
{
    return {};
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapTorqueConverter(const TorqueConverterPtr&,
                                                                  const std::string&,
                                                                  const SystemPtr&)
{
    return {};
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapClutch(const ClutchPtr&, const std::string&,
                                                         const SystemPtr&)
{
    return {};
}

kvoPowerLine::UnitRef VelmoraToKvoMapper::mapCombustionEngine(const CombustionEnginePtr&,
                                                              const std::string&, const SystemPtr&)
{
    return {};
}

} // namespace kvovelmora
