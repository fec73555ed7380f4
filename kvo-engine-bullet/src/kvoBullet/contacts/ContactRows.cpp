// Whether one of a pair of solver bodies takes no impulse.

#include "kvoBullet/contacts/ContactRows.h"

namespace kvoBullet {

bool oneTakesNoImpulse(const btSolverBody& a, const btSolverBody& b)
{
    return a.internalGetInvMass().isZero() || b.internalGetInvMass().isZero();
}

} // namespace kvoBullet
