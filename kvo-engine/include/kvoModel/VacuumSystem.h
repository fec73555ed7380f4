#pragma once

#include "kvo/Defaults.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvoModel {

// The vacuum of a suction gripper: a level, reached while the pump runs.
class VacuumSystem : public kvo::Referenced {
public:
    explicit VacuumSystem(double vacuumLevel)
        : m_level(vacuumLevel)
    {}

    double getVacuumLevel() const { return m_level; }
    void setVacuumLevel(double level) { m_level = level; }
    bool getEnablePump() const { return m_pump; }
    void setEnablePump(bool enable) { m_pump = enable; }

private:
    double m_level;
    bool m_pump = kvo::defaults::vacuumPumpEnabled;
};

using VacuumSystemRef = kvo::ref_ptr<VacuumSystem>;

} // namespace kvoModel
