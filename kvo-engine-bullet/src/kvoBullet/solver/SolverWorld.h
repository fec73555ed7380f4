#pragma once

#include "kvoBullet/articulations/FreeMotion.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/StepGuard.h"
#include "kvoBullet/solver/StepStart.h"

#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kvoBullet {

// The dynamics world of one simulation: bodies, articulations, joint rows and contacts solved
// together in one group, not split into islands (the steps repeat bit for bit whatever the
// grouping, and the simulation is single-threaded). The library's own solve of one group hands
// the solver the count of the plain constraints for that of the articulations' constraints,
// so that no joint row would act: this world hands over the right one.
//
// Articulations integrate their free motion (gravity, the turning of their links) with
// fourth-order Runge-Kutta (FreeMotion.h), the coordinates rigid rows hold (`holds`, filled from
// the joints' rows, JointRows::hold) held in every evaluation, and the joints whose rows close
// loops (`loops`, JointRows::loop) solved there as forces: what moves beyond a held joint moves
// as beyond a fixed one, a loop stays closed, and the rows correct only what changes within the
// step. The
// constraints' impulses then set the velocities at the step's end, and an articulation moves
// by the step times those velocities plus the bend of its free motion's path, straightened
// along every row that held (ContactSolver.h): where no row acts it follows its free motion's
// path, and a coordinate a row holds moves by its speed at the step's end. An articulation whose
// free motion is integrated in parts moves through them as it goes, and then by the step times
// the velocity the impulses added after them and by what the solve straightened of its path's
// bend (the parts' changes summed), as one integrated in one part does.
//
// The library's own articulated-body pass, whose results the solver reads to turn impulses into
// velocities, runs once at the step's start for each articulation the solver touches (by rows or
// contact points, or to report the forces its joints carry), and not at all for the others. An
// articulation's second user index, where above 1, is the number of parts its free motion is
// integrated in by the next step: doubled within a step as long as its free motion needs more,
// halved for the next where half as many would do. The bounding boxes of articulation links
// reach where the links move within the step, as those of solver bodies do, so that contacts
// are found before the links meet.
//
// The step takes the links' cached frames in the world as they are: whoever moves an
// articulation's base or coordinates between steps computes them again (forward kinematics).
// Computes the articulation's cached link frames in the world from its base and coordinates
// (forward kinematics), and places the base's and links' colliders there (their interpolation
// frames too).
void placeLinks(btMultiBody& body, btAlignedObjectArray<btQuaternion>& rotations,
                btAlignedObjectArray<btVector3>& origins);

class SolverWorld : public btMultiBodyDynamicsWorld {
public:
    // The most parts a step of an articulation's free motion is integrated in.
    static constexpr int maxParts = 8192;
    // Raised from a step in which an articulation's free motion does not keep its energy even in
    // the most parts (FreeMotion.h): nothing of that step is to be kept.
    struct Unfollowed {
        const btMultiBody* body;
    };

    SolverWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, ContactSolver* solver,
                btCollisionConfiguration* configuration);

    // A step whose solve, with contacts on articulations, changes a joint's speed by more than
    // this over the step (its change times the step: rad, or m along a slider) is taken again
    // from its start in parts.
    static constexpr double mostTurnChange = 0.05;
    // A step whose solve takes a body of a pile farther than this past where its contacts were
    // found (Dispatcher::pileReach: a share of its reach, or rad) is taken again from its start
    // in parts, and a part so in more.
    static constexpr double mostPileReach = 0.05;
    // The fewest and most parts: as many as bring each part's change within the bound, four
    // times as many at a time, and four times as many again where a part's change still is not
    // or its solve flings.
    static constexpr int fewestParts = 4;
    static constexpr int mostParts = 64;

    void internalSingleStepSimulation(btScalar timeStep) override;
    void solveExternalForces(btContactSolverInfo& info) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;
    void integrateTransforms(btScalar timeStep) override;
    void updateAabbs() override;
    // Takes the body out of the world, its place in the list of moving bodies sought from the
    // back, where the library seeks it from the front: bodies taken out from the last added back
    // are each found at once.
    void removeRigidBody(btRigidBody* body) override;

    // The coordinates rigid rows hold in the next step's free motion, each with its
    // articulation; filled by the caller before the step.
    struct Hold {
        const btMultiBody* body;
        FreeMotion::Hold hold;
    };
    std::vector<Hold>& holds() { return m_holds; }
    // The joints that close loops through articulations or hold them to the world, solved as
    // forces in their free motion; filled alike.
    struct Loop {
        const btMultiBody* body;
        FreeMotion::Loop loop;
    };
    std::vector<Loop>& loops() { return m_loops; }
    // The forces of motors that push with one force along an articulation's coordinate
    // (JointRows::effort), each with whether the step (or its part) took it in the free motion:
    // it does where no contact touches the articulation, as an untouched solver body flies its
    // exact path under the step's forces. Pushed in once after a free motion stepped in thousands
    // of parts, with the inertia of one configuration, a motor's torque gave a whirling chain
    // energy its work did not account for. Filled alike.
    struct Effort {
        const btMultiBody* body;
        int link;
        double force;
        bool* taken;
    };
    std::vector<Effort>& efforts() { return m_efforts; }

    // The net under every step's solve (StepGuard.h). A solve it catches is put back and the step
    // solved again plainly (ContactSolver::setPlain), from no impulses kept from earlier steps.
    // Where that solve still flings a body, the step is taken again from its start in
    // `fewestParts` parts, then in four times as many up to `mostParts`; where a part's solve
    // still flings one in as many, the step is taken once more whole, and a body its plain solve leaves too fast keeps its
    // velocities from before the solve (its free motion) for the step. A step counts once
    // however many of its solves or its parts' solves were caught. The steps caught so far, and
    // the bodies and articulations caught in the last step (none where it caught nothing) with
    // the fastest they went and the fastest anything moved before.
    StepGuard& guard() { return m_guard; }
    std::uint64_t caughtSolves() const { return m_caughtSolves; }
    const std::vector<const btCollisionObject*>& caughtInStep() const { return m_caughtInStep; }
    const std::vector<const btMultiBody*>& articulationsCaughtInStep() const
    {
        return m_articulationsCaughtInStep;
    }
    double caughtSpeed() const { return m_caughtSpeed; }
    double speedBefore() const { return m_speedBefore; }
    // Called as each part of a divided step starts, with its length, from where the bodies stand
    // then: contacts are to be found ahead as far as they move within that part.
    void onPartStart(std::function<void(double)> partStarts)
    {
        m_partStarts = std::move(partStarts);
    }
    // Asked after each solve how far it took a body of a pile past where its contacts were found
    // (Dispatcher::pileReach).
    void onPileReach(std::function<double()> pileReach) { m_pileReach = std::move(pileReach); }
    // The length of the last step's last part (its whole length where it was not divided).
    double lastPart() const { return m_lastPart; }

private:
    // Whether the step's solve has nothing to act on: no joint rows, no contact points, no
    // dynamic solver body of its own (whose free turn and flight the solve sets). Its islands
    // and its solve are then skipped: they would leave every velocity as the free motion left
    // it. Articulations swinging clear of everything, on the world or on a body at rest, step
    // so.
    bool nothingToSolve() const;
    // Whether the step has rows to solve: joint rows or contact points.
    bool anyRows() const;
    // Whether the step has contact points on an articulation's links (on `body`'s alone where
    // given).
    bool contactsOnArticulations(const btMultiBody* body = nullptr) const;
    // Marks, in their user index, the articulations the solver touches in this step.
    void markTouched();
    // The solve of the step's one group, as the library makes it.
    void solveGroup(btContactSolverInfo& info);
    // Puts the step back as the solve found it, for solving it again: velocities, poses, bends,
    // flights and the impulses the contacts keep from step to step.
    void unsolve();
    // Counts the step as caught, once, with what the guard caught last.
    void countCaught();
    // Puts the step back as it started and marks it to be taken again in the parts given:
    // integrateTransforms leaves it there.
    void divide(int parts);
    // The same for a step taken whole, whose solver bodies, without articulations, the guard
    // kept as the solve found them.
    void divideWhole(int parts);

    ContactSolver& m_contacts;
    FreeMotion m_motion;
    // Each articulation's velocities at the step's start, after its free motion, before the
    // constraints' impulses,
    // the bend of its free motion's path (straightened by the solve), and the bend its parts
    // already made where it was integrated in parts (zero in one).
    btAlignedObjectArray<btAlignedObjectArray<btScalar>> m_started;
    btAlignedObjectArray<btAlignedObjectArray<btScalar>> m_free;
    btAlignedObjectArray<btAlignedObjectArray<btScalar>> m_bent;
    btAlignedObjectArray<btAlignedObjectArray<btScalar>> m_made;
    // Whether each articulation's free motion took more than one part in the step, and the pace
    // its energy was last kept at (FreeMotion.h).
    btAlignedObjectArray<bool> m_inParts;
    struct Pace {
        const btMultiBody* body = nullptr;
        FreeMotion::Pace pace;
    };
    btAlignedObjectArray<Pace> m_paces;
    std::vector<Bend> m_bends;
    std::vector<FreeTurn> m_freeTurns;
    std::vector<FreeFlight> m_freeFlights;
    std::vector<HeldFlight> m_heldFlights;
    std::vector<Landing> m_landings;
    std::vector<Hold> m_holds;
    std::vector<FreeMotion::Hold> m_bodyHolds;
    std::vector<Loop> m_loops;
    std::vector<Effort> m_efforts;
    std::vector<FreeMotion::Loop> m_bodyLoops;
    btAlignedObjectArray<btScalar> m_delta;
    StepGuard m_guard;
    btAlignedObjectArray<btAlignedObjectArray<btScalar>> m_keptBends;
    std::uint64_t m_caughtSolves = 0;
    std::vector<const btCollisionObject*> m_caughtInStep;
    std::vector<const btMultiBody*> m_articulationsCaughtInStep;
    double m_caughtSpeed = 0.0;
    double m_speedBefore = 0.0;
    // The articulations (and bodies) where the step and its part started; the parts it is to be
    // taken again in (none: it is not) and is taken in; whether it is being taken in parts, one
    // of which flung a body or turned its joints too fast (the step is taken again in more), or
    // taken once more whole after they flung; and whether it was counted as caught.
    StepStart m_start;
    StepStart m_partStart;
    int m_divide = 0;
    int m_parts = 0;
    bool m_inDividedParts = false;
    bool m_partRedone = false;
    bool m_lastResort = false;
    bool m_stepCounted = false;
    std::function<void(double)> m_partStarts = [](double) {};
    std::function<double()> m_pileReach = [] { return 0.0; };
    double m_lastPart = 0.0;
};

} // namespace kvoBullet
