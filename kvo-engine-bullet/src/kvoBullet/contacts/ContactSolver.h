#pragma once

#include "kvoBullet/articulations/HeldBodies.h"
#include "kvoBullet/solver/FreeBodies.h"
#include "kvoBullet/solver/RowBlocks.h"

#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>

#include <utility>
#include <vector>

namespace kvoBullet {

// How an articulation's path over a step bends away from the line its velocity at the step's end
// takes it along: its free motion's displacement less the step times the free motion's velocity
// at the end, laid out as its velocities; and the velocities it started the step with.
struct Bend {
    btMultiBody* body;
    btAlignedObjectArray<btScalar>* values;
    const btAlignedObjectArray<btScalar>* started;
};

// The solver of a world's contacts, joint rows and articulations: sequential impulses, with
// each contact set up from its point's distance, the bodies' approach and the contact
// material (ContactRules.h). Look here first when bodies bounce, sink or creep.
//
// - A contact whose spring the step resolves (k h² below about 100 times the effective mass it
//   pushes) is that spring, damped by the material: a body sinks into it by its load over the
//   stiffness and bounces as the spring and damper make it.
// - A stiffer one is rigid. A body reaching it within the step comes no closer than touching;
//   restitution e sends a body that arrives faster than the solver's restitution threshold
//   back at e times the speed it meets the contact with, from where it meets it within the
//   step: its position is pulled back onto that path apart from its velocity (a separate
//   correction of positions), so that e = 1 keeps its energy, e = 0 stops it, and an impact
//   found ahead acts only where the bodies meet. A body that lands as a whole on what does not move
//   (findLandings) is not pulled: it flies until it lands and moves on from there. Two solver
//   bodies meet where the first of their contacts is met, and every contact of the pair still
//   closing there, facing the way of that one or closed by the step itself, bounces from there
//   (pairMeeting): a face landing on a slightly tilted one is not sent up at some corners while it
//   keeps falling at the others, and a contact across or against the landing, left open, holds as
//   an open contact.
//   Where one of the pair's contacts that bounces is closed already, the pair meets at the step's
//   start, and a body bounces from inside the contact as from its surface. A body resting inside
//   the ground (or another body that takes no impulse) is pushed out, to a hundredth of a
//   millimetre deep, by the same correction, so that sinking in never makes it bounce. Two moving bodies resting in each other are pushed
//   apart by their velocities: the separate correction turned a box pushed out at one corner
//   while its velocity kept turning it back, and friction took that turn up as sideways speed
//   that walked a column of real cubes off its axis. Deeper in each other than their weight
//   sinks them over a step, they are pushed apart by the correction, with every contact on them
//   holding in it: bodies made inside each other come apart without speed and are not pushed
//   into the ground. No push but a rigid one out of the ground is faster than pushOutSpeed
//   (ContactRows.h). A link of an articulation bounces from where it is. Resting inside what takes
//   no impulse (the ground), its contact holds it there by its velocity and moves it out by its
//   position: the
//   bends of its articulation are straightened to take the depth out along the contact, as the
//   separate correction takes a solver body's (see straighten()), so that no push stays in the
//   chain's velocities. Out of what moves (another body, or a link of its own articulation) it is
//   pushed by its velocity, as fast as takes its depth out over the whole step, however the step
//   is divided, and no faster than gives it the energy its links alone would take at pushOutSpeed
//   (along a row its joints nearly hold, as slowly as they hold it). A push that stays in the
//   velocity is energy given: pushed over each part
//   of a step divided in 64, two rods of a folded chain, a few hinges apart and 3 mm inside each
//   other, were pushed apart again in every part with impulses of up to 6 N s through the hinges
//   between them, and the chain's energy rose from 0.1 J to 22 J in one step. Pushed by its
//   velocity at a fifth of its depth over the step, the last rod of a chain lying on the floor
//   under a hinge that turned it went 1 to 2 mm deeper each step, to 12 mm, as the turn's arc took
//   its edge down further than the velocity along the contact. Whether its contact bounces is
//   decided by the velocities it started the step with, not by those its free motion ends the
//   step at.
// - The friction of two bodies touching at more than one point acts on their patch as a whole
//   (gatherFriction; gatherLinkFriction where one is a link), starting from where it ended the
//   last step: a box held on a ramp by its friction neither creeps nor turns, a cube of a column
//   whose corners share its load unevenly is not turned by friction bounded corner by corner,
//   and nor is a box that two fingers catch. Elsewhere each contact point
//   has friction along two fixed directions across its normal, bounded by its own load.
//
// The rows of a joint between solver bodies (RowBlocks.h), and the normal rows of the contacts
// between a solver body and one that takes no impulse at the start of the solve, are solved
// together, each joint's rows in every pass over the joints: a joint holds a light body far from
// its centre of mass as well as a heavy one, and a face landing flat on the ground lands alike
// at every corner. Contacts between two moving bodies start from the last step's impulses,
// which also hold what leans on them from beyond, and after the sweeps every load is carried
// down to what holds it (carryLoads): a column of boxes stands.
//
// Every contact row that acts in the solve, and every joint row that holds rigidly (its impulse
// within its bounds, its compliance no more than 1% of how it gives under an impulse), holds its
// direction's motion over the step to the velocity the solve leaves: the bends handed to the
// solve are straightened along each such row (the part along it taken out in the
// articulation's mass metric, as an impulse would take it out of a velocity), so that a
// coordinate a motor drives, a bound stops or a contact holds moves by the step times its speed
// at the step's end. A softer joint row's force, and that of a row at a bound of its force
// range or fixed there (a force motor), acts evenly over the step: it moves its bodies by half
// the step times the velocity it adds, so that a damper or a soft motor holding a load moves as
// fast as its speed says. A soft row within its bounds then holds what is left of the bends
// along it by the share its mass makes of how it gives: a weak motor hardly at all, as the force
// it is, a stiff one nearly as a rigid row. The rows' straightenings are solved together, their
// coupling through the articulations eliminated (where there are at most 24 rows; passes over
// more). A spring the step resolves, on an articulation's coordinate, sets its force from where
// the coordinate is halfway through the step, as its speeds at the step's two ends take it there,
// and acts evenly, holding nothing more: the coordinate moves by what its speeds sum to, and the
// spring keeps its energy over a swing (set from where the step started and moving its bodies by
// the step times the velocity it added, a spring holding a load read half a step of the load's
// acceleration that it did not move); elsewhere such a spring moves its bodies by the step times
// the velocity it adds. A stiffer spring within its bounds on an articulation's coordinate, its
// force set from where its speed at the step's end takes it, is straightened along as a rigid row.
//
// A dynamic solver body that no row touches turns as a torque-free body (FreeBodies.h); the
// others take the library's gyroscopic term (implicit, in the body frame) and turn by the step
// times their angular velocities at its end. A dynamic solver body that no row acts on in the
// solve flies its exact path under the step's constant forces; one that a joint's rigid locked
// axes hold moves as a constrained body under velocity Verlet (HeldBodies.h); one that other rows
// hold moves by the step times its velocity at the step's end, and one that meets a contact within
// the step bounces from its exact path. A contact that starts to act on a body either stops it
// where it touches or bounces it from that path, so that the body keeps one path as it goes from
// flying to being held.
class ContactSolver : public btMultiBodyConstraintSolver {
public:
    // The bends of the next solve (none: null); straightened by its end.
    void setBends(std::vector<Bend>* bends) { m_bends = bends; }
    // Where the next solve puts the turns of the solver bodies that no row touches, the flights
    // of those that no row holds, those of the bodies that joints' rigid locked axes hold
    // (HeldBodies.h) and the landings of those that land as a whole (none: null).
    void setFreeBodies(std::vector<FreeTurn>* turns, std::vector<FreeFlight>* flights,
                       std::vector<HeldFlight>* held, std::vector<Landing>* landings)
    {
        m_freeTurns = turns;
        m_freeFlights = flights;
        m_heldFlights = held;
        m_landings = landings;
    }
    // Whether the next solves are plain sequential impulses: every row solved alone within its
    // bounds, sweep after sweep, no rows solved together, no loads carried, no stacks solved
    // whole. The solve a step falls back on when its guard catches one (StepGuard.h).
    void setPlain(bool plain) { m_plain = plain; }
    // The length of the step whose solves, or its parts' solves, come next (SolverWorld divides
    // some steps in parts): a link is pushed out of what moves over it, not over a part.
    void setWholeStep(double step) { m_wholeStep = step; }
    // The largest change of velocity a row asked of the last solve.
    double largestRowAsk() const { return m_largestRowAsk; }
    // The largest change of velocity by which a row of the last solve may give its bodies
    // energy: a joint row's ask (a motor's speed, a spring's pull) or a contact's push out (at
    // most pushOutSpeed); a bounce gives back no more than it took.
    double largestGivingAsk() const;

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;
    btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                               btPersistentManifold** manifolds, int numManifolds,
                                               btTypedConstraint** constraints, int numConstraints,
                                               const btContactSolverInfo& info,
                                               btIDebugDraw* debugDrawer) override;
    void solveGroupCacheFriendlySplitImpulseIterations(
        btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
        int numManifolds, btTypedConstraint** constraints, int numConstraints,
        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override;

private:
    // Takes the rows of joints between solver bodies out of the library's sweeps, into blocks
    // of their own.
    void takeJointBlocks();

    // Starts the contact rows on articulations, and their friction rows, from the impulses their
    // points ended the last step at, as the library starts the contacts between solver bodies
    // (once every row is set up: the impulses move the articulations the rows are set up from).
    // Started from nothing, the sweeps rebuilt a grip's squeeze every step while the fingers'
    // motors pushed at their bound from the first sweep, and the corners of a finger's face took
    // the load in the order they were swept: what they left unsettled turned the box a little the
    // same way every step (squeezed on the floor by velocity-driven fingers, it turned 0.12 rad in
    // 3 s at 60 Hz). The normal rows started alone, their friction from nothing, let a held box
    // rock about the grip's axis until it dropped.
    void startLinkContacts(const btContactSolverInfo& info);
    // Applies an impulse along a row on articulations to its bodies.
    void applyLinkImpulse(const btMultiBodySolverConstraint& row, double impulse);
    // Takes the friction rows of the contacts between a link and another body touching at more
    // than one point over, as gatherFriction does for solver bodies: started from nothing, the
    // sweeps left a grip's whole load on the corner of each finger's face they took first, and
    // the friction holding the box up, bounded corner by corner, acted to one side of it and
    // turned it about the grip's axis (a 2 kg box caught by fingers closing from 10 mm turned
    // 3.1 rad at 240 Hz). Not between two links of one articulation.
    void gatherLinkFriction(const btContactSolverInfo& info);
    void linkPatch(int first, int count, const btContactSolverInfo& info);
    // Makes a friction row on articulations push its first side along `linear` and turn it
    // about `angular` at `centreA`, its second side the other way at `centreB`, towards no
    // relative motion, starting from the given impulse (applied to the bodies).
    void aimLink(btMultiBodySolverConstraint& row, const btVector3& linear,
                 const btVector3& angular, const btVector3& centreA, const btVector3& centreB,
                 double impulse, double sor);
    // One pass over the friction rows of the contacts on articulations, each bounded by the
    // friction of its load (its patch's, where a patch took it over); its residual.
    btScalar solveLinkFriction();

    // Finds the rows on articulations that the sweeps solve together (none where they do not):
    // every joint row on articulations and every contact between a link and another body, where
    // they are at most maxBlockRows and every contact is between a link and a body that moves,
    // not another link of its articulation. Against what does not move, the sweeps leave no
    // speed to the links and what they touch as a whole (chains landing on a floor kept to them).
    void findLinkBlock();
    // The change of a row on articulations' velocity the solve has made so far.
    double linkRowVelocity(const btMultiBodySolverConstraint& row) const;
    // Solves the rows findLinkBlock() found together, each within its bounds; the largest change
    // of a row's velocity, squared. Swept one row after the other, two motors pushing fingers onto
    // a heavy box at their force bounds gained a light finger's momentum a sweep each and ended
    // the step of the catch short of their bounds by different amounts: the grip as a whole kept
    // that difference as a speed along the fingers' axis, which no row at a bound takes back.
    // Where more than one of the rows acts and one of them bounces, they bounce together as one
    // impact (bounceTogether in LinkRowBlock.cpp): each row's bounce asked at once of rows that
    // hold each other up gives energy. A ball striking a row of hung balls touching each other,
    // the second and third of them already moving as one, was sent back while the last two left
    // at e times the struck ball's own speed apart from it, and the row gained 13% of its kinetic
    // energy in that step.
    btScalar solveLinkBlock();

    // The passes over the rows on articulations alone of one iteration, as the library's sweeps
    // make them (every row, in the iteration's direction), ending after a pass that changes no
    // impulse; their residual.
    btScalar solveArticulationRows(int iteration, int passes);
    // Takes the friction rows of the contacts between two solver bodies touching at more than
    // one point over: the friction of the pair's patch, along two directions through the
    // centre of its points and about the normal there, each bounded by the friction of the
    // patch's whole load (about the normal, at the points' mean distance from the centre). A
    // face held by its friction holds as long as the whole load's friction holds it, however the
    // sweeps spread the load over its points, and it neither creeps nor turns. Not where a point's
    // normal is at more than a right angle to the first's: such points are no face, and the
    // patch's friction, across the first point's normal, pushed along the others' normals with
    // the friction of their opposing loads (a prism wedged between needles, pushed by that
    // friction and its contacts in turn over the sweeps, was thrown at 6.9 m/s). Each of their
    // points keeps its own friction, bounded by its own load.
    void gatherFriction(const btContactSolverInfo& info);
    void patch(int first, int count, const btContactSolverInfo& info);
    // One pass over the contact rows between solver bodies, in the library's order; its
    // residual. A pair's rows are solved one after the other while each changes its velocity by
    // no more than a resting load shifts; at a blow (a landing, a bounce, a landing load passed
    // on down a column) the pair's rows are solved together. Solved one after the other, the
    // first corner of a face meeting another
    // takes the whole blow and turns both bodies, and friction answers that turn with sideways
    // impulses which stay once the other corners have taken their share: a column of boxes
    // landing on each other walks off its axis.
    btScalar solveContacts();
    // One pass over the friction rows of the contacts between solver bodies; its residual.
    btScalar solveFriction();
    // Solves one of those friction rows within the bound of its load; the change squared.
    btScalar solveFrictionRow(int index);
    // The bound of one of those friction rows: the friction of its load.
    double frictionLimit(int index) const;
    // The change of that row's velocity its solve would make.
    double frictionChange(int index) const;

    // Visits the contact rows between solver bodies again and again, each only while a visit to
    // a row on one of its bodies changed that row by more than `tolerance`, until none does or
    // the visits reach a bound proportional to the rows: after the sweeps, for their velocities
    // (the rows on a moving body that other rows touch left to the sweeps alone); or, for the
    // separate correction of positions, in place of its sweeps, the rows that push or pull and
    // those on the bodies markPushedPiles() marks. A sweep carries
    // a load or a push one contact further down a column of boxes; the visits carry it down the
    // whole column where it is still on its way, and leave what has settled alone. Whether the
    // visits stopped at their bound.
    bool settle(bool push, double tolerance);
    // Where the push's visits stopped at their bound, visits the rows against what takes no
    // impulse that push their bodies into it, raising each to what it asks and never lowering
    // one, till none rises by more than `tolerance` (at most visitsPerLevel rounds): nothing is
    // left pushed into the ground, and bodies that this pushes into each other are pushed apart
    // in the steps after. Stopped at their bound, the visits left a 2.1 kg ball wedged between
    // the floor, a block and a ball under a 1 m box pushed into the floor at 0.66 m/s where its
    // row asked 0.24 m/s out (at 240 Hz): 12 mm into it.
    void pushOutOfGround(double tolerance);
    // Marks the moving bodies of each pile (of moving bodies joined by contact rows) in which two
    // moving bodies push or pull each other: a push passes through rows that push nothing, and
    // the rows against the ground must hold every body it reaches. Marked only where a row
    // pushed, a body pushed on through another's row went through the floor, its rows against it
    // unvisited (67 mm over 0.3 s at 1 ms).
    void markPushedPiles();
    // Queues the rows on a solver body that wait for no visit, the last made first: at the cost
    // of the rows visited on it since it was last woken, however many other rows it holds.
    void wake(int id);
    // The most levels a change passes through in the rows settle() visits: the moving bodies
    // touching a body that does not move are the first level, those touching them the next, and
    // so on (bodies touching none of them start a first level of their own).
    int levels();
    // Whether the solver body moves (takes impulses).
    bool moves(int id) const { return !m_tmpSolverBodyPool[id].internalGetInvMass().isZero(); }

    // Marks the solver bodies that rows touch, or only those that rows act on (with an impulse).
    void markBodies(bool acting);
    // Marks the solver bodies that the rows touch (that act on them, if `acting`); those that
    // the rows other than the contact and friction rows between solver bodies touch.
    template <typename Rows>
    void mark(const Rows& rows, bool acting);
    void markOtherRows(bool acting);
    // Sets up the dynamic solver bodies that no row touches to turn freely.
    void setUpFreeTurns(const btContactSolverInfo& info);
    // Lets the dynamic solver bodies that no row acted on fly freely, and those landing as a
    // whole that rows acted on land.
    void findFreeFlights(const btContactSolverInfo& info);
    // Finds the solver bodies that land as a whole within the step, and when (m_landed): those
    // whose contacts are all open at the step's start, all with what does not move, that no other
    // row touches, and that arrive (one of the contacts the step closes closing faster than the
    // restitution threshold as it starts). Such a body flies until the first of its contacts closes
    // on its path, bouncing or not, and then moves at the velocities the solve leaves it; each of
    // its contacts closes no farther than that path allows, and one that bounces leaves as its
    // bounce sends it. A body that the step's weight alone brings to touch is held as before:
    // landed as a whole in every step while it rocked on an edge a few hundredths of a millimetre
    // above a mesh, a 0.7 m prism tipped onto its face 1.1 mm deep at 60 Hz. Pulled back onto its
    // bounce's path row by row, along the normals of the contacts that bounce alone, such a body
    // turned as those rows' impulses would and not as it did: a prism written from a corner,
    // landing at 4.3 m/s on a box at 240 Hz, bounced from one contact met 3.68 ms into the step
    // while a spring contact it had reached at 1.3 ms was left to close, and went 5.7 mm into the
    // floor; a thin prism went 6.2 mm into a terrain at 60 Hz at a corner that no row stood for.
    // A contact that its path leaves open but its velocity at the step's end closes is met at
    // the step's end, and lands its body there: it flies the whole step and leaves as its bounce
    // sends it. Pulled back onto that bounce's path at the one corner instead, a 0.2 m prism
    // arriving on a corner at 0.67 m/s, its path 1.2 mm short of the floor, was pulled 20 mm down
    // there and turned 50 mrad beyond its speeds in a step at 60 Hz.
    void findLandings(const btContactSolverInfo& info);
    // Finds the flights of the dynamic solver bodies that joints' rigid locked axes hold.
    void findHeldFlights(const btContactSolverInfo& info);

    // Carries each load down to what holds it, once the sweeps are done: one pass over the
    // pairs of moving bodies whose contacts acted, down from the highest level (the most
    // contacts between a body and one taking no impulse) and back up, each pair's rows that
    // acted (springs aside) solved together. The sweeps take the rows in the order the bodies
    // were made, pass a load one contact down a column each and spread it unevenly over a
    // face's corners, so that a column they leave unsettled rocks until it topples. Each pair's
    // solve keeps its momentum, and as none of its rows asks for a separating velocity (a pair
    // with a row that bounces is left as the sweeps leave it), it never adds kinetic energy. A
    // pair whose rows have settled (none would change its velocity by more than moves its bodies
    // a tenth of the resting depth over the step) is left too: a pile at rest costs no solves.
    // The rows keep what they carried for the next step to start from.
    void carryLoads(double timeStep);
    // The pairs of moving bodies carried, by level and, within one, by where their bodies stand.
    void findCarries();

    // Solves the normal rows of each pile of moving bodies that holds a few dozen of them at
    // most (a column of small cubes) together with their friction, exactly, once the carry pass
    // is done (its friction bounded first by the loads of the pile's solve with the friction
    // holding fast, where it can hold them), and again while the loads it solves move the
    // friction's bounds. The sweeps,
    // the visits and the carry pass leave the rows of such a column off by up to a thousandth of
    // what the step asks of them, which turns a cube of real inertia, and friction takes the
    // turn up as sideways speed on which the column walks off its axis; a pile at rest is left
    // as it is.
    void solveStacks(double timeStep);
    // The stacks: the contact rows between solver bodies by the pile their moving bodies form,
    // but those on a moving body that other rows touch (left to the sweeps), and those of a
    // body alone on what takes no impulse.
    void findStacks();
    // Whether a stack's rows and its friction's have settled (none would change its velocity by
    // more than `tolerance`), and its moving bodies move no faster than `speed`.
    bool stackSettled(int stack, double tolerance, double speed) const;
    // Solves the rows of one stack together with its friction.
    void solveStack(int stack, double timeStep);
    // Sets the bounds of the `count` rows of a stack by their codes: a contact row's own, a
    // friction row's the friction of its load where `bounded` (none where not).
    void boundStack(const int* codes, std::size_t count, bool bounded);
    // Keeps for the next step the impulses a stack solved in this one only because its bodies
    // crept would start it from: those its rows ask of bodies moving on as the solve left them
    // (see `m_stackHolds`).
    void keepStackHold(int stack);
    // A stack's row by its code: a contact row's index, or a friction row's less one, negated.
    btSolverConstraint& stackRow(int code)
    {
        return code >= 0 ? m_tmpSolverContactConstraintPool[code]
                         : m_tmpSolverContactFrictionConstraintPool[-1 - code];
    }
    // The coupling of the `count` rows of a stack by their codes, each row's mixing stiffened
    // (see `mixing`).
    void buildCoupling(const int* codes, std::size_t count, double timeStep);
    // Puts the rows of one stack and its friction's in the order of where their pairs stand.
    void orderStack(int stack);
    // Solves the `count` rows of a stack's coupling for their impulses, each within its bounds.
    void solveBounded(int stack, std::size_t count);
    // The factors of the rows not held in a round of a stack's solve, kept with the rows held:
    // where its rows held, factors and reaches start among those kept, and the stack's factoring
    // kept before it (none: -1).
    struct Factoring {
        long heldAt = 0;
        long factorsAt = 0;
        long reachAt = 0;
        int previous = -1;
    };
    // The factoring of the `free` rows not held of the `count` rows of a stack, as a round holds
    // them: the one kept for the same rows held, or made and kept.
    const Factoring& factoringOf(int stack, std::size_t count, std::size_t free);

    // Lays out the velocities the articulations started the step with as the solver's velocity
    // changes (in m_arrived), for whether their contacts bounce.
    void startArrivals();
    void straighten(double timeStep);
    // Moves the bends, once straightened, to push each link out of what it rests in along its
    // contact as deep as the link is (to the resting depth), as a solver body's separate
    // correction pushes it: no push stays in the velocities. The contacts push and never pull,
    // the rigid rows that acted hold what they were straightened to.
    void pushLinksOut(double timeStep);
    // The inverse of the mass a row on articulations moves along its direction.
    double inverseMass(const btMultiBodySolverConstraint& row) const;
    // The bends along a row.
    double along(const btMultiBodySolverConstraint& row) const;
    // Moves the bends by the velocity an impulse along the row adds.
    void shift(const btMultiBodySolverConstraint& row, double impulse);

    // Whether a pair's `count` rows are solved together (not in a plain solve).
    bool inBlock(int count) const { return !m_plain && count > 1 && count <= maxBlockRows; }

    bool m_plain = false;
    double m_largestRowAsk = 0.0;
    double m_largestJointAsk = 0.0;
    std::vector<Bend>* m_bends = nullptr;
    std::vector<FreeTurn>* m_freeTurns = nullptr;
    std::vector<FreeFlight>* m_freeFlights = nullptr;
    std::vector<HeldFlight>* m_heldFlights = nullptr;
    std::vector<Landing>* m_landings = nullptr;
    // When each solver body that lands as a whole first closes a contact on its path (infinite
    // for the others).
    std::vector<double> m_landed;
    HeldBends m_heldBends;
    // Whether a row touches (or acts on) each solver body.
    std::vector<char> m_marked;
    // The pairs of bodies carried (their contact rows from `first` on, the body of the lower
    // level first), the bodies' levels, the links between them (each body's from `m_linkStart`
    // on) and the bodies in the order they were reached.
    struct Carry {
        int first;
        int count;
        int lower;
        int upper;
    };
    std::vector<Carry> m_carries;
    std::vector<int> m_carryLevels;
    std::vector<int> m_linkStart;
    std::vector<int> m_links;
    std::vector<int> m_reached;
    // The stacks: each body's link towards the root of its pile, the rows by the root of their
    // pile, where each stack's rows start among them (the last entry: where they end), each
    // contact row's stack (none: -1), whether each pile joins two moving bodies, the friction
    // rows of the stacks solved whole by stack (each stack's from its entry in
    // `m_stackFrictionStarts` on), whether each stack was solved in the step, and the rows of each
    // stack solved, in the order solved (from its entry in `m_stackOrderAt` on, none: -1, each
    // by its code);
    // and one stack's coupling, targets, bounds and impulses, the loads the sweeps left its
    // rows, the rows held at a bound (whether each is, and which), and those that are not with
    // their coupling and solution, and what the rows gave by their mixing.
    std::vector<int> m_stackParent;
    std::vector<std::pair<int, int>> m_stackRows;
    std::vector<std::size_t> m_stackStarts;
    std::vector<std::size_t> m_stackPlaces;
    std::vector<std::pair<int, int>> m_stackPlaced;
    std::vector<std::pair<double, int>> m_stackHeights;
    std::vector<int> m_stackOf;
    std::vector<char> m_stackJoined;
    std::vector<int> m_stackFriction;
    std::vector<std::size_t> m_stackFrictionStarts;
    std::vector<char> m_stackSolved;
    std::vector<long> m_stackOrderAt;
    std::vector<int> m_stackOrder;
    std::vector<double> m_stackMatrix;
    std::vector<double> m_stackRhs;
    std::vector<double> m_stackLower;
    std::vector<double> m_stackUpper;
    std::vector<double> m_stackImpulses;
    std::vector<double> m_stackSwept;
    std::vector<char> m_stackHeld;
    std::vector<std::size_t> m_stackFree;
    std::vector<std::size_t> m_stackHeldRows;
    std::vector<double> m_stackSolution;
    std::vector<double> m_stackGiven;
    std::vector<int> m_stackBodies;
    std::vector<btVector3> m_stackSides;
    std::vector<int> m_stackHead;
    std::vector<int> m_stackNext;
    // Where the coupling of each stack solved in this step starts among those kept (none: -1):
    // a stack solved again within the step takes it as it is.
    std::vector<long> m_stackKept;
    std::vector<double> m_stackKeptMatrices;
    // The factorings kept in this step's solves (see `Factoring`), the last kept of each stack
    // (none: -1), and their rows held, factors and reaches.
    std::vector<Factoring> m_stackFactorings;
    std::vector<int> m_stackLastFactoring;
    std::vector<char> m_stackKeptHeld;
    std::vector<double> m_stackKeptFactors;
    std::vector<std::size_t> m_stackKeptReaches;
    // The bound of each friction row of the contacts between solver bodies: the friction of the
    // load of the contact rows from `first` on, times `reach` (none: 0, the row is not solved).
    struct FrictionBound {
        int first = 0;
        int count = 0;
        double reach = 0.0;
    };
    std::vector<FrictionBound> m_frictionBounds;
    // The patches of this step: their contact rows, and the friction rows they take over (two
    // from `rows` on, and `twist`).
    struct Patch {
        int first;
        int count;
        int rows;
        int twist;
    };
    std::vector<Patch> m_patches;
    // The same for the contacts on articulations: the bounds of their friction rows, and their
    // patches.
    std::vector<FrictionBound> m_linkFrictionBounds;
    std::vector<Patch> m_linkPatches;
    // What a patch's rows ended a step at, for each of its contact points.
    struct Kept {
        btManifoldPoint* point;
        double along;
        double across;
        double twist;
    };
    std::vector<Kept> m_kept;
    // What the rows of the stacks solved whole in this step only because their bodies crept
    // (slower than their rows notice) keep for the next step to start from, by their codes (see
    // `stackRow`), and what each friction row of the step keeps. Such a solve takes out the creep
    // its bodies started the step with, and the next step, started from the same impulses, puts
    // that change in again, below what the sweeps settle: a column of eight boxes at rest,
    // rocking at 1e-7 m/s, was solved whole, started the next step rocking at half that the other
    // way and the step after past `creepSpeed`, and was solved whole every other step. What holds
    // the bodies as the solve left them is kept instead. A stack solved because its rows had not
    // settled or its bodies moved faster (a pile landing) keeps its solve's impulses, which the
    // next step's sweeps settle: kept so, landing piles threw bodies faster and overlapped more.
    std::vector<std::pair<int, double>> m_stackHolds;
    std::vector<double> m_keptFriction;
    // The contact rows settle() visits on each solver body (from `m_rowsOfBody[id]` to the next
    // entry's start), and the rows waiting for a visit, in the order they wait.
    std::vector<int> m_rowsOfBody;
    std::vector<int> m_bodyRows;
    std::vector<int> m_waiting;
    std::vector<char> m_isWaiting;
    // The ends of rows (twice a row's index, plus one at its second body) visited on each solver
    // body since it was last woken, in its share of `m_resting` from `m_rowsOfBody[id]` up to
    // `m_restingEnd[id]`: every row on it that waits for no visit, and perhaps some that wait
    // again, woken from their other bodies; each end at most once, while it is `m_listed`.
    std::vector<int> m_resting;
    std::vector<int> m_restingEnd;
    std::vector<char> m_listed;
    // Each moving body's level in the pile settle() visits (levels()), and the bodies a level
    // is found from.
    std::vector<int> m_levels;
    std::vector<int> m_levelQueue;
    // The largest change of velocity a contact row between solver bodies asks of the step.
    double m_largestAsk = 0.0;
    double m_wholeStep = 0.0;
    // The rows of joints between solver bodies, and where each joint's rows start (the last
    // entry: where they end).
    btMultiBodyConstraintArray m_jointRows;
    std::vector<int> m_jointBlocks;
    // Whether every row the library's sweeps keep apart from the contacts is on articulations
    // alone (or the world): they share no body with the rows between solver bodies then, and are
    // solved before those.
    bool m_rowsOnArticulations = false;
    // The rows on articulations the sweeps solve together (findLinkBlock()).
    std::vector<btMultiBodySolverConstraint*> m_linkBlock;
    // The part of a contact row's target on articulations that its bounce adds, and its
    // restitution (none: zeros); by contact row, and by row of the block.
    struct LinkBounce {
        double bounce = 0.0;
        double restitution = 0.0;
    };
    std::vector<LinkBounce> m_linkBounces;
    // How far each contact row on articulations moves its link out of what it rests in, by the
    // link's position (none: 0), and the row's velocity before the solve.
    struct LinkMove {
        double depth = 0.0;
        double velocity = 0.0;
    };
    std::vector<LinkMove> m_linkMoves;
    std::vector<LinkBounce> m_linkBlockBounces;
    // Whether the block's last solve found its impulses (its rows are left to the sweeps where
    // it did not).
    bool m_linkBlockSolved = false;
    // The bends laid out as the solver's velocity changes of the articulations it touches, and
    // the rows that acted in the solve with their inverse masses, how much more a soft one
    // gives under an impulse and how far the bends are to move along it (a link pushed out of
    // what it rests in); where they are few, their coupling through the articulations; the
    // impulses that straighten the bends along them, and the bends kept while their coupling is
    // found.
    btAlignedObjectArray<btScalar> m_inSolve;
    // The velocities the articulations the solver touches started the step with, laid out as
    // its velocity changes (startArrivals).
    btAlignedObjectArray<btScalar> m_arrived;
    struct Acting {
        const btMultiBodySolverConstraint* row;
        double inverse;
        double give;
        double moved;
    };
    std::vector<Acting> m_acting;
    // The contacts pushing links out by their positions (the first of them) and the rigid rows
    // holding what they move, and what each has pushed.
    std::vector<Acting> m_pushes;
    std::vector<double> m_pushed;
    std::vector<double> m_coupling;
    std::vector<double> m_straightening;
    btAlignedObjectArray<btScalar> m_response;
};

} // namespace kvoBullet
