/*
 * Guards the settings of a gear box and a torque converter, and sets up a constraint on one
 * rotational unit. The setters refuse bad input by returning false with the old state kept,
 * whereas the constraint's constructor throws.
 */
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "kvoDriveTrain/VelocityConstraint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kvoDriveTrain {
namespace {

bool insertSorted(TorqueConverter::LookupTable& table, double key, double value)
{
    if (!std::isfinite(key) || !std::isfinite(value)) {
        return false;
    }
    // The table stays sorted by key without duplicates, which this binary search relies on; a NaN
    // key would break that order. Inserting key 0.5 between 0.4 and 0.6 adds an entry, and a
    // second 0.5 replaces its value.
    const auto at = std::lower_bound(table.begin(), table.end(), key,
                                     [](const auto& entry, double k) { return entry.first < k; });
    if (at != table.end() && at->first == key) {
        at->second = value;
    } else {
        table.insert(at, {key, value});
    }
    return true;
}

} // namespace

bool GearBox::setGearRatios(const std::vector<double>& ratios)
{
    if (!std::all_of(ratios.begin(), ratios.end(), [](double r) { return std::isfinite(r); })) {
        return false;
    }
    m_ratios = ratios;
    // A shorter list can leave the chosen gear out of range: with gear 4 and 3 new ratios, the
    // gear falls back to 0.
    if (static_cast<std::size_t>(m_gear) >= m_ratios.size()) {
        m_gear = 0;
    }
    return true;
}

bool GearBox::setGear(int gear)
{
    if (gear < 0 || static_cast<std::size_t>(gear) >= m_ratios.size()) {
        return false;
    }
    m_gear = gear;
    return true;
}

// The default tables must be in ascending key order, since later insertions search them as sorted.
TorqueConverter::TorqueConverter()
    : m_efficiency(std::begin(kvo::defaults::torqueConverterEfficiency),
                   std::end(kvo::defaults::torqueConverterEfficiency))
    , m_geometryFactor(std::begin(kvo::defaults::torqueConverterGeometryFactor),
                       std::end(kvo::defaults::torqueConverterGeometryFactor))
{}

bool TorqueConverter::insertEfficiencyLookupValue(double velocityRatio, double efficiency)
{
    return insertSorted(m_efficiency, velocityRatio, efficiency);
}

bool TorqueConverter::insertGeometryFactorLookupValue(double velocityRatio, double geometryFactor)
{
    return insertSorted(m_geometryFactor, velocityRatio, geometryFactor);
}

VelocityConstraint::VelocityConstraint(kvoPowerLine::RotationalUnit* unit)
    : Constraint(nullptr, nullptr, nullptr, nullptr)
    , m_unit(unit)
{
    if (!unit) {
        throw std::invalid_argument("A velocity constraint needs a rotational unit");
    }
    addRows(kvo::Dof::ROTATIONAL, {kvo::Dof::MAIN});
}

} // namespace kvoDriveTrain
