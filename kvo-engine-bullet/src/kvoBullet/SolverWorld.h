#pragma once

#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

namespace kvoBullet {

// The dynamics world of one simulation: bodies, articulations, joint rows and contacts solved
// together in one group, not split into islands (the steps repeat bit for bit whatever the
// grouping, and the simulation is single-threaded). The library's own solve of one group hands
// the solver the count of the plain constraints for that of the articulations' constraints,
// so that no joint row would act: this world hands over the right one.
class SolverWorld : public btMultiBodyDynamicsWorld {
public:
    SolverWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btMultiBodyConstraintSolver* solver, btCollisionConfiguration* configuration);
};

} // namespace kvoBullet
