#pragma once

#include "kvoSDK/Assembly.h"
#include "kvoSDK/MaterialManager.h"

#include <array>

namespace kvoBullet {

// What a simulation holds that the solver does not simulate: it stays data, and stepping
// goes on without it. Each kind is named once per simulation, on an info line, when first met.
class DataKinds {
public:
    // Power lines with units or connectors, tracks, suction grippers, terrains and shovels.
    void noteAssembly(const kvoSDK::Assembly& assembly);
    // Adhesion, oriented friction and friction solve types of contact materials.
    void noteMaterials(const kvoSDK::MaterialManager& materials);

private:
    enum Kind {
        PowerLine,
        Track,
        SuctionGripper,
        Terrain,
        Shovel,
        Adhesion,
        OrientedFriction,
        FrictionSolveType,
        KindCount
    };
    void meet(Kind kind);

    std::array<bool, KindCount> m_met{};
};

} // namespace kvoBullet
