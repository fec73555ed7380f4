/*
 * Solves constraints, moves bodies and refreshes bounding boxes in a Bullet world of rigid bodies
 * and articulations. solveConstraints keeps the velocities that free motion alone gives;
 * integrateTransforms, later in the step, subtracts them to find what the impulses added, so the
 * list of articulations must not change in between. OneGroup, put in by the constructor, receives
 * the whole world as one island.
 */
#include "SolverWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/Featherstone/btMultiBodyInplaceSolverIslandCallback.h>

namespace kvoBullet {
namespace {

struct OneGroup : MultiBodyInplaceSolverIslandCallback {
    using MultiBodyInplaceSolverIslandCallback::MultiBodyInplaceSolverIslandCallback;

    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override
    {
        // With splitting off, the island manager passes -1 for everything at once; a real island
        // id keeps the library's path.
        if (islandId >= 0) {
            MultiBodyInplaceSolverIslandCallback::processIsland(bodies, numBodies, manifolds,
                                                                numManifolds, islandId);
            return;
        }
        m_solver->solveMultiBodyGroup(bodies, numBodies, manifolds, numManifolds,
                                      m_sortedConstraints, m_numConstraints,
                                      m_multiBodySortedConstraints, m_numMultiBodyConstraints,
                                      *m_solverInfo, m_debugDrawer, m_dispatcher);
    }
};

} // namespace

void SolverWorld::solveConstraints(btContactSolverInfo& info)
{
    solveExternalForces(info);
    // Copied between the two passes: before the first, the velocities lack the free motion; after
    // the second, the impulses are mixed in.
    m_free.resize(m_multiBodies.size());
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        const btMultiBody& body = *m_multiBodies[i];
        const int count = body.getNumDofs() + 6;
        m_free[i].resize(count);
        for (int dof = 0; dof < count; ++dof) {
            m_free[i][dof] = body.getVelocityVector()[dof];
        }
    }
    buildIslands();
    solveInternalConstraints(info);
}

void SolverWorld::integrateTransforms(btScalar timeStep)
{
    // Named explicitly to skip the direct base's version, which would step the articulations too
    // and so move them twice.
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        btMultiBody& body = *m_multiBodies[i];
        if (!body.isUsingRK4Integration()) {
            body.addSplitV();
            body.stepPositionsMultiDof(timeStep);
        } else {
            const int count = body.getNumDofs() + 6;
            const btScalar* velocity = body.getVelocityVector();
            // The Runge-Kutta pass leaves the step's displacement in the same buffer, past 6 + n
            // velocities and an n by n block: index 12 for n = 2.
            const btScalar* free = velocity + 6 + body.getNumDofs() + body.getNumDofs() * body.getNumDofs();
            m_delta.resize(count);
            for (int dof = 0; dof < count; ++dof) {
                // A free displacement of 0.010, a step of 0.01 and a speed cut from 1.0 to 0.4
                // give 0.004.
                m_delta[dof] = free[dof] + timeStep * (velocity[dof] - m_free[i][dof]);
            }
            body.addSplitV();
            // The time is 1 because m_delta is already a displacement.
            body.stepPositionsMultiDof(1, nullptr, &m_delta[0]);
        }
        body.setPosUpdated(false);
        m_scratch_world_to_local.resize(body.getNumLinks() + 1);
        m_scratch_local_origin.resize(body.getNumLinks() + 1);
        body.updateCollisionObjectWorldTransforms(m_scratch_world_to_local, m_scratch_local_origin);
        body.substractSplitV();
    }
}

void SolverWorld::updateAabbs()
{
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!(object->getInternalType() & btCollisionObject::CO_FEATHERSTONE_LINK)) {
            updateSingleAabb(object);
            continue;
        }
        btVector3 low;
        btVector3 high;
        btVector3 lowNext;
        btVector3 highNext;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
        object->getCollisionShape()->getAabb(object->getInterpolationWorldTransform(), lowNext,
                                             highNext);
        // Spans both poses: a box from 0 to 1 that moves on by 0.3 becomes 0 to 1.3 before the
        // margin.
        low.setMin(lowNext);
        high.setMax(highNext);
        m_broadphasePairCache->setAabb(object->getBroadphaseHandle(), low - margin, high + margin,
                                       m_dispatcher1);
    }
}

SolverWorld::SolverWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btMultiBodyConstraintSolver* solver,
                         btCollisionConfiguration* configuration)
    : btMultiBodyDynamicsWorld(dispatcher, broadphase, solver, configuration)
{
    // The base destructor deletes whatever this pointer holds, so the replacement needs no freeing
    // here.
    delete m_solverMultiBodyIslandCallback;
    m_solverMultiBodyIslandCallback = new OneGroup(solver, dispatcher);
    getSimulationIslandManager()->setSplitIslands(false);
}

} // namespace kvoBullet
