#pragma once

#include "kvoBullet/articulations/FreeMotion.h"
#include "kvoBullet/articulations/JointModel.h"

#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>
#include <LinearMath/btTransform.h>

#include <array>
#include <vector>

class btRigidBody;

namespace kvoBullet {

// One side of a joint: a link (or the base) of an articulation, a solver body, or the world.
struct JointSide {
    btMultiBody* multiBody = nullptr;
    int link = -1;
    btRigidBody* rigid = nullptr;
    // The principal frame of the side's body in world terms, and the velocities of its centre of
    // mass, at the start of the step (after it, once the step is written back); null for the
    // world.
    const btTransform* pose = nullptr;
    const btVector3* velocity = nullptr;
    const btVector3* angularVelocity = nullptr;
    // The attachment frame in that principal frame (in world terms for the world).
    btTransform frame = btTransform::getIdentity();

    btTransform attachment() const { return pose ? *pose * frame : frame; }
};

// What a joint measured and carried in the last step, kept while the joint lives.
struct JointState {
    // The free coordinates along and about the main axis; the angle counts its whole turns.
    double position = 0.0;
    double angle = 0.0;
    bool angleKnown = false;
    double speed = 0.0;
    double angularSpeed = 0.0;
    // Whether the coordinates above were measured after the last step (JointRows::update), for
    // the joint's readers; cleared once they are written into the joint.
    bool measured = false;
    // The force each controller of the model applied, in its order (N or N m).
    std::vector<double> controllerForces;
    // The magnitude of the force the joint carried between its bodies (N).
    double jointForce = 0.0;
    // Where each motor locked at zero speed holds its coordinate, NaN while it drives.
    std::vector<double> heldAt;
};

// The rows of one joint for the solver's iterations, set up anew at every step from where the
// bodies are.
//
// - An iterative joint has rows on its locked axes (JointModel.h) and on its controllers, all
//   measured from its attachment frames: the second one's axes give the row directions, and
//   the free coordinates are the first attachment frame measured against the second.
// - A tree joint's locked axes are held by its articulation; its rows are its controllers',
//   on the articulation's coordinate of the joint (`sign` turns that coordinate into the
//   joint's own).
//
// Each row holds a value e (an axis's offset, or a coordinate's offset from a bound, a lock
// position or a play) as Softness.h says, but for a rigid locked axis of a joint between solver
// bodies: its row holds the axis's velocity, and the offset is closed by position (close); and
// for one of a joint in a loop (loop): its row holds the velocity the free motion left, and the
// offset is closed by position likewise. A range acts at its bound: approaching, its row lets
// the coordinate reach the bound within the step and no further; a soft range pushes only
// beyond it. A motor drives its coordinate's speed within its force range, as stiff as its
// compliance (1 / gain) allows; locked at zero speed, it holds where it stopped. Friction is a
// motor at speed 0 whose force reaches the larger of its minimum static force range's bounds
// and its coefficient times the force the joint carried in the last step.
class JointRows : public btMultiBodyConstraint {
public:
    JointRows(const JointModel& model, const JointSide& side1, const JointSide& side2,
              JointState& state);
    JointRows(const JointModel& model, btMultiBody& multiBody, int link, double sign,
              JointState& state);

    void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                              const btContactSolverInfo& info) override;
    void finalizeMultiDof() override {}
    int getIslandIdA() const override;
    int getIslandIdB() const override;
    void debugDraw(btIDebugDraw*) override {}

    // Measures the joint into its state after a step: its coordinates and their speeds from
    // where the sides went (the angle as the first attachment frame's x axis turns about the
    // second's main axis, the speed along that axis at the first frame's origin), and the
    // forces the solver applied.
    void update(double timeStep);

    // Puts a tree joint's coordinate that the step carried past the bound of a rigid range
    // (Softness.h), off a rigid lock without force bounds that it had reached, or off where a
    // rigid motor at speed 0 held it within its force range, back onto it. A coordinate so put
    // back that still moves out, and one standing on such a lock or motor, adds to `stops` the
    // speed to take out of it, which stopRigidCoordinates takes out (a rigid range's row never
    // pushes out with a velocity, which would add energy). False when the coordinate was within
    // its rigid ranges.
    struct Stop {
        btMultiBody* body;
        // The coordinate's index among the articulation's velocities, and its speed there.
        int dof;
        double speed;
        // Which way an impulse may push it, in the articulation's terms.
        bool up;
        bool down;
    };
    bool clampToRigidRanges(std::vector<Stop>& stops);

    // Whether a rigid controller holds a tree joint's coordinate through the next step's free
    // motion, where the step starts: a range at a bound the coordinate does not move away from,
    // a motor at speed 0, a lock the coordinate stands still on, or friction holding it still
    // (the first in the model's order); `hold` is set to it, with the controller's force range.
    // The force the hold took counts as the controller's: its rows correct what it left, within
    // what its range leaves.
    bool hold(FreeMotion::Hold& hold);

    // Moves the solver bodies of a joint that no articulation takes part in onto its rigid locked
    // axes (no play, no bound on their force), from where the step left them: the axes' offsets
    // taken out by the displacements that impulses along them would give the bodies; each axis
    // closes to where its compliance lets it give under the force its row carried. The rows hold
    // those axes' velocities alone, so that what a step leaves open is never turned into speed.
    // The velocities along the axes, as they have turned to by the step's end, are then taken
    // out by impulses along them (which takes energy, never gives it): the half step of the
    // forces the axes hold that the bodies' velocities took back (HeldBodies.h), and what their
    // turning leaves along them. A joint in a loop (loop) moves its articulation onto its rigid
    // locked axes (closeLoop). The largest offset found on those axes, in metres and radians (0
    // for any other joint).
    double close();

    // Whether the row of the step holds a rigid locked axis whose offset close() closes.
    bool closes(int row) const;
    // How a spring's row of the step acts over the step (Softness.h), for the straightening of
    // the bends (ContactSolver.h).
    enum class Spring : char {
        // Not a spring's row, or one whose force is held at a bound.
        none,
        // A spring the step resolves, its force set from where the step starts: it moves its
        // bodies by the step times the velocity it adds.
        fromStart,
        // A spring the step resolves on an articulation's coordinate, its force set from where the
        // coordinate is halfway through the step as its speeds at the step's two ends take it
        // there: it acts evenly over the step.
        halfway,
        // A stiffer spring on an articulation's coordinate, its force set from where the
        // coordinate's speed at the step's end takes it: the coordinate moves by that speed.
        atEnd,
    };
    Spring spring(int row) const;

    // The force (or torque) along a tree joint's coordinate, in its articulation's terms, of its
    // motors whose force range is one value: they push with it whatever the coordinate does. 0
    // for any other joint. Where no contact touches the articulation in the step (or the part of
    // it), its free motion takes that force on the coordinate, integrated through the step with
    // the rest of that motion, and those motors make no rows (`effortTaken`, set by the world
    // before the rows are made); otherwise their rows push with it, solved with the contacts.
    double effort() const;
    bool* effortTaken() { return &m_effortTaken; }

    // Whether the joint, not a tree joint, closes a loop through an articulation, or holds one
    // to the world or a static body, with rigid locked axes (no play); `loop` is set to it, on
    // `body`. Such a joint's rows take no arc out: the free motion follows it.
    bool loop(const btMultiBody*& body, FreeMotion::Loop& loop);

    // Takes out of each articulation at once the speeds of its coordinates in `stops`, with
    // impulses along them that push each only the way it may be pushed (which takes energy,
    // never gives it): stopped one after the other, each stop moved the coordinates stopped
    // before it again, and a chain of three or four rigid locks read speeds it did not move.
    static void stopRigidCoordinates(std::vector<Stop>& stops);

private:
    // The direction a row acts in: a coordinate of the articulation, or a linear or angular
    // axis in world terms between the two sides.
    struct Direction {
        bool angular = false;
        btVector3 axis;
        double sign = 1.0;
    };
    struct Built {
        btMultiBodySolverConstraint* row = nullptr;
        double velocity = 0.0;
        double effectiveMass = 0.0;
    };

    // The axes closed by position, their offsets from the attachment frames (each less where
    // its compliance lets it rest under the force its row carried), and the largest of those, in
    // metres and radians.
    struct Offsets {
        Direction directions[6];
        double errors[6];
        int count = 0;
        double open = 0.0;
    };
    Offsets closedOffsets(const btTransform& a1, const btTransform& a2);
    // Moves the articulation of a joint in a loop onto its rigid locked axes, from where the
    // step left it: the offsets taken out by the change of its coordinates that impulses along
    // them would give, and the velocities along them that the free motion's integration left
    // by impulses along them (which takes energy, never gives it). The largest offset found.
    double closeLoop();
    // Whether the joint holds solver bodies or the world alone, not an articulation.
    bool onSolverBodies() const;
    // The turn of the first attachment frame from the second about the locked rotation axes, as
    // a vector in world terms.
    btVector3 turn(const btTransform& a1, const btTransform& a2) const;
    Built addRow(const Direction& direction, int owner);
    void setTarget(const Built& built, double velocity, double cfm, double lower, double upper);
    // `drift`: how far the step would carry the value on at the velocities the row holds
    // to, taken out whole.
    void holdValue(const Direction& direction, double error, double play, double compliance,
                   double damping, const kvo::RangeReal& force, int owner, double drift = 0.0);
    void keepAbove(const Direction& direction, double error, double compliance, double damping,
                   double maxForce, int owner, bool projected = false);
    // Sets the row of a spring the step resolves, within the impulses `lower` and `upper`.
    void resolvedSpringRow(const Built& built, const Direction& direction, double error,
                           double compliance, double damping, double lower, double upper);
    void addControllers(const Direction& rotation, const Direction& translation);
    double joinedSpeed(const Direction& direction) const;
    // Whether an enabled motor drives the joint's rotation (or translation), which leaves its
    // friction of that kind out.
    bool driven(bool rotational) const;
    // The most force a friction controller holds with.
    double frictionLimit(std::size_t controller) const;
    // Whether the impulse of a controller's rows in the step stayed within its force range.
    bool heldWithinForceRange(std::size_t controller);
    void measure();

    const JointModel& m_model;
    JointSide m_side1;
    JointSide m_side2;
    JointState& m_state;
    // A tree joint's coordinate: the articulation's link and the sign of the joint's own.
    bool m_tree = false;
    double m_sign = 1.0;
    std::vector<btScalar> m_coordinateJacobian;
    btAlignedObjectArray<btScalar> m_scratchReals;
    btAlignedObjectArray<btVector3> m_scratchVectors;
    btAlignedObjectArray<btMatrix3x3> m_scratchMatrices;
    btAlignedObjectArray<btQuaternion> m_rotations;
    btAlignedObjectArray<btVector3> m_origins;
    // Of the axes a loop closes by position: their rows of the articulation's coordinates, what
    // a unit impulse along each does to them, their coupling (and as eliminated), and the
    // impulses that close them and that stop the velocities along them.
    std::vector<btScalar> m_jacobian;
    std::vector<btScalar> m_closing;
    std::vector<btScalar> m_closingResponses;
    std::vector<double> m_coupling;
    std::vector<double> m_eliminated;
    std::vector<double> m_shifts;
    std::vector<double> m_stops;

    // Set for the rows being made.
    btMultiBodyConstraintArray* m_rows = nullptr;
    btMultiBodyJacobianData* m_jacobians = nullptr;
    const btContactSolverInfo* m_info = nullptr;
    btVector3 m_point1;
    btVector3 m_point2;
    // Of each row made in the step: the controller (index into the model's) it serves, -1 for
    // an ordinary row; whether it is a spring the step resolves; the sign of its direction along
    // the coordinate; its direction when it is translational.
    std::vector<int> m_owners;
    std::vector<Spring> m_springs;
    std::vector<double> m_signs;
    std::vector<btVector3> m_linear;
    // Of each axis closed by position in the step: its row (-1: none).
    std::array<int, 6> m_closedRows{-1, -1, -1, -1, -1, -1};
    // Of each controller: where a rigid lock the coordinate had reached in the step, or a rigid
    // motor at speed 0 that held within its force range, holds it, kept as a range of no width;
    // NaN for every other controller.
    std::vector<double> m_projectedLocks;
    // The controller holding the coordinate in the step's free motion (-1: none), and the
    // impulse the hold took along the articulation's coordinate.
    bool m_inLoop = false;
    // A tree joint's coordinate's speed where the step starts (hold).
    double m_startSpeed = 0.0;
    int m_held = -1;
    double m_heldImpulse = 0.0;
    bool m_effortTaken = false;
};

} // namespace kvoBullet
