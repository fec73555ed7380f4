#include "kvovelmora/VelmoraToKvoMapper.h"

namespace kvovelmora {

// Placeholders until the mapping of joints lands: they map nothing.
kvo::HingeRef VelmoraToKvoMapper::mapHingeMate(const HingePtr&, const std::string&,
                                               const SystemPtr&)
{
    return {};
}

kvo::SlackHingeJointRef VelmoraToKvoMapper::mapSlackHingeMate(const HingePtr&, const std::string&,
                                                              const SystemPtr&)
{
    return {};
}

kvo::CylindricalJointRef
VelmoraToKvoMapper::mapCylindricalMate(const CylindricalPtr&, const std::string&, const SystemPtr&)
{
    return {};
}

kvo::SlackCylindricalJointRef VelmoraToKvoMapper::mapSlackCylindricalMate(const CylindricalPtr&,
                                                                          const std::string&,
                                                                          const SystemPtr&)
{
    return {};
}

kvo::PrismaticRef VelmoraToKvoMapper::mapPrismaticMate(const PrismaticPtr&, const std::string&,
                                                       const SystemPtr&)
{
    return {};
}

kvo::SlackPrismaticJointRef
VelmoraToKvoMapper::mapSlackPrismaticMate(const PrismaticPtr&, const std::string&, const SystemPtr&)
{
    return {};
}

kvo::BallJointRef VelmoraToKvoMapper::mapBallMate(const BallPtr&, const std::string&,
                                                  const SystemPtr&)
{
    return {};
}

kvo::LockJointRef VelmoraToKvoMapper::mapLockMate(const LockPtr&, const std::string&,
                                                  const SystemPtr&)
{
    return {};
}

kvo::SlackLockJointRef VelmoraToKvoMapper::mapSlackLockMate(const LockPtr&, const std::string&,
                                                            const SystemPtr&)
{
    return {};
}

} // namespace kvovelmora
