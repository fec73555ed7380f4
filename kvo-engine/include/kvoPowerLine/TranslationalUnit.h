/*
 * Adds one stored mass to the power line's unit, whose joining, naming and uuid come from the base
 * classes.
 */
#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/Unit.h"

namespace kvoPowerLine {

// A sliding unit with a mass.
class TranslationalUnit : public Unit {
public:
    // Explicit, so a bare number never converts silently into a unit.
    explicit TranslationalUnit(double mass = kvo::defaults::translationalUnitMass)
        : m_mass(mass)
    {}

    double getMass() const { return m_mass; }
    void setMass(double mass) { m_mass = mass; }

private:
    double m_mass;
};

using TranslationalUnitRef = kvo::ref_ptr<TranslationalUnit>;

} // namespace kvoPowerLine
