#include "kvoBullet/articulations/Softness.h"

#include <algorithm>

namespace kvoBullet {

Softness implicitSoftness(double compliance, double damping, double timeStep)
{
    // Implicit Euler of m v' = -(e + h v) / c - (d / c) v over one step h.
    const double c = std::max(compliance, 0.0);
    const double d = std::max(damping, 0.0);
    return {timeStep / (timeStep + d), c / (timeStep * (timeStep + d))};
}

bool resolvedSpring(double compliance, double effectiveMass, double timeStep)
{
    return compliance * effectiveMass > timeStep * timeStep;
}

} // namespace kvoBullet
