#pragma once

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <vector>

namespace kvoBullet {

// The moving bodies as a step found them, to take the step again from there: each dynamic solver
// body's pose and velocities, and each articulation's base pose, coordinates, velocities and the
// parts its free motion was to be integrated in.
class StepStart {
public:
    void keepArticulations(const btAlignedObjectArray<btMultiBody*>& articulations);
    void keepBodies(const btAlignedObjectArray<btRigidBody*>& bodies);
    // Puts back what was kept: the articulations alone, or with the bodies.
    void restoreArticulations();
    void restore();

    // The largest change of an articulation's joint speeds since it was kept, times the step:
    // how far its joints turned faster or slower than they started within it (rad, m).
    double largestTurnChange(double timeStep) const;

private:
    struct Body {
        btRigidBody* body;
        btTransform pose;
        btVector3 velocity;
        btVector3 angularVelocity;
    };
    struct Articulation {
        btMultiBody* body;
        btTransform base;
        std::size_t positions;
        std::size_t velocities;
        int parts;
    };

    std::vector<Body> m_bodies;
    std::vector<Articulation> m_articulations;
    std::vector<btScalar> m_positions;
    std::vector<btScalar> m_velocities;
    btAlignedObjectArray<btScalar> m_back;
    btAlignedObjectArray<btQuaternion> m_rotations;
    btAlignedObjectArray<btVector3> m_origins;
};

} // namespace kvoBullet
