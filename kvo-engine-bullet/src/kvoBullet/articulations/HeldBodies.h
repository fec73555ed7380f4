#pragma once

// How a dynamic solver body that a joint's rigid locked axes hold moves over a step (axes held
// by their velocity, their offsets closed by position after the step, JointRows::close): as a
// constrained body under velocity Verlet, second order in the step and keeping a swing's energy.
//
// The solve sets the velocity at the step's end from the step's forces and the rows' impulses at
// its start. The body's path is bent from the line that velocity takes it along, by half the
// step's forces over the step, back (as a free body's is, FreeBodies.h), less the part of that
// bend along the joint rows that act on it (the rows hold their directions' motion to the
// velocity they leave): the body moves by the velocity that half the step's forces and the rows'
// impulses give it. The part of the bend that the held axes take out is the half step of the
// forces they hold, which the velocity at the step's end takes back: closing the axes after the
// step takes it out again, along the axes where they have turned to by then. Along the joints'
// other rows (controllers, soft axes) the body moves by the step times its velocity at the step's
// end, as does a body that a contact or a row on an articulation acts on.

#include <BulletDynamics/ConstraintSolver/btSolverBody.h>

#include <vector>

namespace kvoBullet {

struct HeldFlight {
    btRigidBody* body;
    // Added to where the body's velocity at the step's end takes it, and to its turn.
    btVector3 bend;
    btVector3 turn;
    // Added to its velocity and angular velocity at the step's end.
    btVector3 velocity;
    btVector3 angularVelocity;
};

// The bends of the held solver bodies' paths over a step, as velocities (the bend over the step),
// straightened along the joint rows that act on them, each joint's rows together; the bodies that
// are not held stand still for them.
class HeldBends {
public:
    // Starts over for a pool of solver bodies, none of them held.
    void start(int bodies);
    // Holds the body: its path is bent, by the bend (as a velocity).
    void hold(int body, const btVector3& bend);
    // Lets the body go: it moves by the step times its velocity at the step's end.
    void release(int body);
    bool held(int body) const;

    // Adds a row to the block of rows being gathered, one of a joint's held axes when `closed`.
    template <typename Row>
    void add(const Row& row, const btSolverBody& a, const btSolverBody& b, bool closed);
    // Ends the block of rows gathered.
    void endBlock();

    // Straightens the bends along the blocks, in at most as many passes over them (until one
    // finds them straight), and finds what the held axes took out of them.
    void straighten(int passes);

    // The flight of a held body over the step.
    HeldFlight flight(int body, btRigidBody& rigid, double timeStep) const;

private:
    // One side of a row on a body: the row's direction (its linear and angular parts) and the
    // velocity change a unit impulse along it gives the body.
    struct Side {
        btVector3 linear;
        btVector3 angular;
        btVector3 linearResponse;
        btVector3 angularResponse;
    };
    struct BendRow {
        Side sides[2];
        bool closed;
        // The impulse that straightened the bends along the row in the passes so far.
        double impulse;
    };
    struct Block {
        int first;
        int count;
        // The held solver body on each side, -1 for none.
        int bodies[2];
        // Where the factors of the rows' coupling start.
        std::size_t factors;
    };

    // Factors the coupling of the block's rows through the held bodies they move (symmetric and
    // positive definite), once for all passes; false when it is singular, and the block is left
    // out.
    bool factor(Block& block);
    // Straightens the bends along the block's rows, unless they stand within the tolerance of
    // straight; whether it did.
    bool straighten(const Block& block, double tolerance);

    std::vector<char> m_held;
    std::vector<btVector3> m_linear;
    std::vector<btVector3> m_angular;
    // What the held axes took out of each bend.
    std::vector<btVector3> m_closedLinear;
    std::vector<btVector3> m_closedAngular;
    std::vector<BendRow> m_rows;
    std::vector<Block> m_blocks;
    std::vector<double> m_factors;
    // The sides of the block being gathered.
    int m_bodies[2] = {-1, -1};
    std::size_t m_first = 0;
};

template <typename Row>
void HeldBends::add(const Row& row, const btSolverBody& a, const btSolverBody& b, bool closed)
{
    const auto side = [](const btVector3& linear, const btVector3& angular,
                         const btVector3& angularComponent, const btSolverBody& body) {
        return Side{linear, angular, linear * body.internalGetInvMass() * body.m_linearFactor,
                    angularComponent * body.m_angularFactor};
    };
    m_rows.push_back(
        {{side(row.m_contactNormal1, row.m_relpos1CrossNormal, row.m_angularComponentA, a),
          side(row.m_contactNormal2, row.m_relpos2CrossNormal, row.m_angularComponentB, b)},
         closed,
         0.0});
    m_bodies[0] = held(row.m_solverBodyIdA) ? row.m_solverBodyIdA : -1;
    m_bodies[1] = held(row.m_solverBodyIdB) ? row.m_solverBodyIdB : -1;
}

} // namespace kvoBullet
