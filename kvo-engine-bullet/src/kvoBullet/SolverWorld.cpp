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

SolverWorld::SolverWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btMultiBodyConstraintSolver* solver,
                         btCollisionConfiguration* configuration)
    : btMultiBodyDynamicsWorld(dispatcher, broadphase, solver, configuration)
{
    delete m_solverMultiBodyIslandCallback;
    m_solverMultiBodyIslandCallback = new OneGroup(solver, dispatcher);
    getSimulationIslandManager()->setSplitIslands(false);
}

} // namespace kvoBullet
