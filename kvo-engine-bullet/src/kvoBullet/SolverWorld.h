#pragma once

#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

namespace kvoBullet {

// The dynamics world of one simulation: bodies, articulations, joint rows and contacts solved
// together in one group, not split into islands (the steps repeat bit for bit whatever the
// grouping, and the simulation is single-threaded). The library's own solve of one group hands
// the solver the count of the plain constraints for that of the articulations' constraints,
// so that no joint row would act: this world hands over the right one.
//
// An articulation that integrates its free motion (gravity, the turning of its links) with
// fourth-order Runge-Kutta moves by that motion plus, by the step, the velocity the
// constraints' impulses added: the library would otherwise drop the accurate motion in any step
// where a row acts on the articulation. The bounding boxes of articulation links reach where
// the links move within the step, as those of solver bodies do, so that contacts are found
// before the links meet.
class SolverWorld : public btMultiBodyDynamicsWorld {
public:
    SolverWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btMultiBodyConstraintSolver* solver, btCollisionConfiguration* configuration);

    void solveConstraints(btContactSolverInfo& info) override;
    void integrateTransforms(btScalar timeStep) override;
    void updateAabbs() override;

private:
    // Each articulation's velocities after its free motion, before the constraints' impulses.
    btAlignedObjectArray<btAlignedObjectArray<btScalar>> m_free;
    btAlignedObjectArray<btScalar> m_delta;
};

} // namespace kvoBullet
