#pragma once

#include "kvoDriveTrain/Gear.h"

#include <cstddef>
#include <vector>

namespace kvoDriveTrain {

// A gear with a list of ratios, one of them selected by its index.
class GearBox : public Gear {
public:
    // False (nothing changed) when a ratio is not finite. The selected gear stays when it is
    // still in the list, else becomes 0.
    bool setGearRatios(const std::vector<double>& ratios);
    const std::vector<double>& getGearRatios() const { return m_ratios; }
    // The number of ratios.
    std::size_t getNumGears() const { return m_ratios.size(); }

    // False (nothing changed) for an index outside the list.
    bool setGear(int gear);
    int getGear() const { return m_gear; }

private:
    std::vector<double> m_ratios;
    int m_gear = 0;
};

using GearBoxRef = kvo::ref_ptr<GearBox>;

} // namespace kvoDriveTrain
