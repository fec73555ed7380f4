/*
 * Computes stop and spring parameters together; zero compliance selects the stop and leaves the
 * spring's two values non-finite.
 */
#include "Softness.h"

namespace kvoBullet {

Softness softness(double compliance, double damping, double timeStep, double rowMass)
{
    const double h2 = timeStep * timeStep;
    const double erp = timeStep / (timeStep + damping);
    return {compliance * rowMass >= h2, erp, compliance * rowMass * erp / h2, 1.0 / compliance,
            damping / compliance};
}

} // namespace kvoBullet
