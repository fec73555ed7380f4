#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/Unit.h"

namespace kvoPowerLine {

// A turning unit with a moment of inertia.
class RotationalUnit : public Unit {
public:
    explicit RotationalUnit(double inertia = kvo::defaults::rotationalUnitInertia)
        : m_inertia(inertia)
    {}

    double getInertia() const { return m_inertia; }
    void setInertia(double inertia) { m_inertia = inertia; }

private:
    double m_inertia;
};

using RotationalUnitRef = kvo::ref_ptr<RotationalUnit>;

} // namespace kvoPowerLine
