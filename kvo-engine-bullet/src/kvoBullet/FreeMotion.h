#pragma once

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <utility>
#include <vector>

namespace kvoBullet {

// The free motion of an articulation over a step, integrated with fourth-order Runge-Kutta: the
// motion under the forces applied to its base and links (gravity among them) and the turning
// of its links, before any row or contact acts. Each of the four evaluations is an
// articulated-body pass of our own over the library's articulation, in world-oriented
// coordinates about each link's centre of mass: under half the library's own pass in work.
// The library's pass is still needed where the solver reads what it leaves (see SolverWorld).
class FreeMotion {
public:
    FreeMotion();
    ~FreeMotion();
    FreeMotion(const FreeMotion&) = delete;
    FreeMotion& operator=(const FreeMotion&) = delete;

    // Sets the articulation's velocities to those at the step's end and `displacement` to the
    // change of its coordinates over the step (the base's turn and travel in the world, then
    // the joints'), as `btMultiBody::stepPositionsMultiDof` takes it. The links' cached frames
    // are those of the step's start afterwards. In more than one part, each part moves the
    // articulation, which stands where the free motion leaves it, and `displacement` is zero.
    void integrate(btMultiBody& body, double timeStep, int parts,
                   btAlignedObjectArray<btScalar>& displacement);

    // The accelerations, laid out as the velocities (the base's in the world, then the joints'),
    // with the base turned by `worldToBase` and the links by their cached frames.
    void accelerations(const btMultiBody& body, const btQuaternion& worldToBase,
                       const btScalar* velocity, btScalar* acceleration);

private:
    // One step of the integration, as `integrate` in one part.
    void advance(btMultiBody& body, double timeStep, btAlignedObjectArray<btScalar>& displacement);

    struct Link;

    std::vector<Link> m_links;
    // The links' cached frames at the step's start.
    std::vector<std::pair<btQuaternion, btVector3>> m_frames;
    btAlignedObjectArray<btScalar> m_start;
    btAlignedObjectArray<btScalar> m_at;
    btAlignedObjectArray<btScalar> m_velocities;
    btAlignedObjectArray<btScalar> m_rates;
    btAlignedObjectArray<btScalar> m_part;
};

} // namespace kvoBullet
