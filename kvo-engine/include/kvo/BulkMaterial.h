/*
 * Holds two material constants that start at the engine's defaults; the setters store any value as
 * given, so callers must keep to meaningful ones.
 */
#pragma once

#include "kvo/Defaults.h"

namespace kvo {

// The bulk properties of a material.
class BulkMaterial {
public:
    double getDensity() const { return m_density; }
    void setDensity(double density) { m_density = density; }
    double getYoungsModulus() const { return m_youngsModulus; }
    void setYoungsModulus(double youngsModulus) { m_youngsModulus = youngsModulus; }

private:
    double m_density = defaults::density;
    double m_youngsModulus = defaults::youngsModulus;
};

} // namespace kvo
