#pragma once

#include "kvoBullet/articulations/SpatialMath.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <cstddef>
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
    // articulation, which stands where the free motion leaves it, and `displacement` is the sum
    // of the parts' changes.
    //
    // The step is integrated in `parts` parts, doubled as long as some part does not keep the
    // articulation's energy (its kinetic energy and the potential of the forces applied to its
    // links and of the torques on its joints, which stay as they are over the step, less the
    // work of its holds and loops) within `tolerance` times its kinetic energy
    // at the part's two ends, or turns a coordinate half a turn or more (a prismatic joint: π m;
    // the base's travel is free), up to `maxParts`: where the four evaluations of a part miss
    // its motion (a light link whipping round a heavy one), its energy shows it. Returns the
    // parts used; 0 when even the most do not keep it, the articulation then standing and
    // moving as before.
    //
    // `pace` is how fast and how accelerated the articulation moved in the last step in one part
    // whose energy it kept well within the tolerance, kept by the caller: a step in one part no
    // faster and no more accelerated than half as much again keeps its energy as that one did,
    // and is not weighed. A pace of the default weighs every step.
    struct Pace {
        double speed = -1.0;
        double acceleration = -1.0;
    };
    // A coordinate of a one-coordinate joint that a rigid row holds: its acceleration is kept
    // at zero in every evaluation of a part, as long as the force that takes lies within
    // [`lower`, `upper`] at the part's start (weighed again for each part; outside, the
    // coordinate moves freely through that part). `impulse` receives the force the hold took,
    // times the time it took it, over the step; its work counts in the energy weighed.
    struct Hold {
        int link;
        double lower;
        double upper;
        double* impulse;
    };
    // A joint that closes a loop through the articulation or holds it to the world, its locked
    // axes rigid: in every evaluation, forces along those axes keep the accelerations of its two
    // attachment frames together (the joint's own rows then hold the velocities this leaves, and
    // what the integration leaves open or moving along the axes is closed after the step); their
    // work counts in the energy weighed. Each side's frame is on a link (-1: the base) in its
    // principal frame, or, `inWorld`, in the world.
    struct Loop {
        static constexpr int inWorld = -2;
        int link1;
        btTransform frame1;
        int link2;
        btTransform frame2;
        // Along the second frame's axes, then about them.
        bool locked[6];
    };
    int integrate(btMultiBody& body, double timeStep, int parts, int maxParts, Pace& pace,
                  btAlignedObjectArray<btScalar>& displacement, const std::vector<Hold>& holds = {},
                  const std::vector<Loop>& loops = {});

    static constexpr double tolerance = 1e-5;
    // The most energy a part of the last integration gained or lost, as a share of what the
    // tolerance allows it.
    double strayed() const { return m_strayed; }

    // Sets `at` to the coordinates `start` (laid out as `btMultiBody::stepPositionsMultiDof`
    // takes them: the base's turn and place, then the joints') moved by `step` times the
    // velocities `velocity`, and the links' cached frames to those there, bit for bit as that
    // does. An articulation on a fixed base whose joints are revolute, prismatic or fixed is
    // stepped here, without the library's general stepping, about a sixth of the free
    // motion's work in such chains; any other by the library.
    static void stepCoordinates(btMultiBody& body, double step, const btScalar* start, btScalar* at,
                                const btScalar* velocity);

    // The accelerations, laid out as the velocities (the base's in the world, then the joints'),
    // with the base turned by `worldToBase` and the links by their cached frames, the holds in
    // force; the energy there (where `weigh`: only a part's start is weighed), the base where the
    // body puts it, and the holds' forces are kept for `advance`.
    void accelerations(const btMultiBody& body, const btQuaternion& worldToBase,
                       const btScalar* velocity, btScalar* acceleration, bool weigh = true);

private:
    struct Link;
    struct Energy {
        double kinetic = 0.0;
        double potential = 0.0;
    };
    // A hold in the integration: whether it holds in the part, and the force it takes at the
    // last evaluation.
    struct Holding {
        Hold hold;
        bool held = false;
        double force = 0.0;
        double impulse = 0.0;
    };

    // The base's frame and velocities.
    static void startAt(Link& base, const btQuaternion& worldToBase, const btScalar* velocity);
    // The spatial accelerations of a free base under its articulated inertia and the
    // articulated force `forceA`, `forceL` (the bias: what its inertia must counter).
    static void freeBase(const Link& base, const spatial::Vec& forceA, const spatial::Vec& forceL,
                         spatial::Vec& angular, spatial::Vec& linear);
    // A link's frame, axes, joint motion and velocities from its parent's.
    static void follow(const btMultibodyLink& source, const Link& parent, const btScalar* velocity,
                       Link& link);
    // The articulation's energy where its base stands as given and its links' cached frames put
    // them.
    Energy energy(const btMultiBody& body, const btQuaternion& worldToBase,
                  const btVector3& basePosition, const btScalar* velocity);
    // One step of the integration, as `integrate` in one part, against the pace of a step in
    // one part (null in parts); false when the part does not keep the energy.
    bool advance(btMultiBody& body, double timeStep, Pace* pace,
                 btAlignedObjectArray<btScalar>& displacement);
    // A row of a loop in the evaluation: its direction, linear or angular, and its point on
    // each side (from the side's centre of mass; null sides in the world).
    struct LoopRow {
        Link* side1;
        Link* side2;
        bool angular;
        spatial::Vec direction;
        spatial::Vec arm1;
        spatial::Vec arm2;
        // The relative velocity along the row.
        double speed;
    };
    // Adds to the accelerations what the loops' forces make of them.
    void closeLoops(const btMultiBody& body, btScalar* acceleration);
    // The accelerations of the base, links and coordinates of an articulation that the moments
    // and forces `m_pushA`, `m_pushL` (on each body, about its centre of mass) make at rest,
    // through the articulated inertias of the last evaluation, into `m_respondA`, `m_respondL`
    // and `acceleration`.
    void respond(const btMultiBody& body, btScalar* acceleration);
    // Evaluates the accelerations at the part's start with the holds whose force stays within
    // their range, releasing the others one by one.
    void startHolding(const btMultiBody& body, const btQuaternion& worldToBase,
                      const btScalar* velocity, btScalar* acceleration);
    // The power of the holds', the loops' and the joints' own forces (the links' joint torques)
    // at the last evaluation.
    double holdingPower(const btMultiBody& body, const btScalar* velocity) const;
    // Whether the link's joint is held in the part: asked of every link in every evaluation, and
    // answered at once where nothing is held.
    bool held(int link) const
    {
        const auto i = static_cast<std::size_t>(link);
        return !m_holds.empty() && i < m_holdOf.size() && m_holdOf[i] >= 0 &&
               m_holds[static_cast<std::size_t>(m_holdOf[i])].held;
    }
    // Puts the links' cached frames back to those of the part's start.
    void restoreFrames(btMultiBody& body) const;
    // Integrates the step in `parts` parts; false, at the first part that does not keep the
    // energy.
    bool integrateInParts(btMultiBody& body, double timeStep, int parts, Pace& pace,
                          btAlignedObjectArray<btScalar>& displacement);
    // Keeps and restores where the articulation stands and how it moves.
    void keep(const btMultiBody& body);
    void restore(btMultiBody& body);

    std::vector<Link> m_links;
    std::vector<Holding> m_holds;
    const std::vector<Loop>* m_loops = nullptr;
    std::vector<LoopRow> m_loopRows;
    std::vector<spatial::Vec> m_pushA;
    std::vector<spatial::Vec> m_pushL;
    std::vector<spatial::Vec> m_respondA;
    std::vector<spatial::Vec> m_respondL;
    std::vector<double> m_respondTorque;
    // Of each loop row: the coordinates' accelerations a unit force along it makes, and what
    // that does to every row; the rows' bias accelerations and forces.
    std::vector<btScalar> m_responses;
    std::vector<double> m_coupling;
    std::vector<double> m_loopForces;
    // The power of the loops' forces at the last evaluation.
    double m_loopPower = 0.0;
    // Whether a joint of the articulation integrated has a torque on it.
    bool m_jointTorques = false;
    // Of each link: the index of its hold, -1 for none.
    std::vector<int> m_holdOf;
    // The links' cached frames at the step's start.
    std::vector<std::pair<btQuaternion, btVector3>> m_frames;
    btAlignedObjectArray<btScalar> m_start;
    btAlignedObjectArray<btScalar> m_at;
    btAlignedObjectArray<btScalar> m_velocities;
    btAlignedObjectArray<btScalar> m_rates;
    btAlignedObjectArray<btScalar> m_part;
    double m_strayed = 0.0;
    Energy m_evaluated;
    // Where the articulation stood and how it moved before the step.
    btQuaternion m_keptTurn;
    btVector3 m_keptOrigin;
    std::vector<std::pair<btQuaternion, btVector3>> m_keptFrames;
    btAlignedObjectArray<btScalar> m_keptPositions;
    btAlignedObjectArray<btScalar> m_keptVelocities;
};

} // namespace kvoBullet
