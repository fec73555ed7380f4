/*
 * Flattens engine bodies, geometries and joints into runs of 64-bit values and tells in the same
 * pass whether a run differs from the one kept before. Each describe function opens a
 * DescriptionWriter on the kept vector, the put overloads push values through it, and finish()
 * settles the length and returns the verdict. Values are compared by position alone, so the order
 * of the pushes is the format: a change to it makes kept descriptions differ once. partsOf() does
 * the class lookups ahead, so that describeJoint() needs no casts.
 */
#include "kvoBullet/world/Description.h"

#include "kvo/Constraint1DOF.h"
#include "kvo/Constraint2DOF.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/RoundedShape.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"

#include <bit>

namespace kvoBullet {
namespace {

// Writes a description over the kept one, noting whether any value differs. It walks the kept
// values by pointer: a store of a value cannot alias the walk.
class DescriptionWriter {
public:
    // An empty kept vector starts with both pointers equal, so the first value pushed is appended
    // and the description counts as changed.
    explicit DescriptionWriter(Description& kept)
        : m_kept(kept)
        , m_next(kept.data())
        , m_end(kept.data() + kept.size())
    {}

    // Every value of every body and joint passes here at each step: kept inline at any
    // optimisation.
    [[gnu::always_inline]] void push_back(std::uint64_t value)
    {
        // With 5, 7, 9 kept and 5, 8, 9 pushed, the 5 and the 9 only move the pointer on, while
        // the 8 goes to write(), which replaces the 7 in place.
        if (m_next != m_end && *m_next == value) {
            ++m_next;
        } else {
            write(value);
        }
    }

    // Whether the description differs from the kept one, which now ends where it does.
    bool finish()
    {
        // Fewer values came than were kept, as when a geometry was removed. With four kept and
        // three equal ones pushed, no write happened, yet the description is shorter: the tail is
        // cut off and the change noted here.
        if (m_next != m_end) {
            m_kept.resize(static_cast<std::size_t>(m_next - m_kept.data()));
            m_changed = true;
        }
        return m_changed;
    }

private:
    // A value that differs from the kept one, or goes past the kept ones: out of the way of the
    // values that stay the same.
    [[gnu::noinline]] void write(std::uint64_t value)
    {
        m_changed = true;
        if (m_next != m_end) {
            *m_next++ = value;
            return;
        }
        // Appending may move the storage, so both pointers are taken afresh from the vector. They
        // stay equal from here on, which sends each later value of this pass down the append path
        // too.
        m_kept.push_back(value);
        m_next = m_end = m_kept.data() + m_kept.size();
    }

    // Borrowed from the caller, who must not resize it while the writer lives: the two pointers
    // below point into its storage.
    Description& m_kept;
    std::uint64_t* m_next;
    std::uint64_t* m_end;
    bool m_changed = false;
};

[[gnu::always_inline]] inline void put(DescriptionWriter& d, double value)
{
    // Compared as bits, not as numbers: 0.0 and -0.0 count as different, and a NaN equals the same
    // NaN, so it does not report a change at every step.
    d.push_back(std::bit_cast<std::uint64_t>(value));
}

[[gnu::always_inline]] inline void put(DescriptionWriter& d, const void* pointer)
{
    // The address stands for identity: another object in the same place is a change even when its
    // values are equal. A null pointer gives 0.
    d.push_back(reinterpret_cast<std::uintptr_t>(pointer));
}

void put(DescriptionWriter& d, const kvo::Vec3& v)
{
    put(d, v.x);
    put(d, v.y);
    put(d, v.z);
}

// A frame's own placement in its parent.
void put(DescriptionWriter& d, const kvo::Frame& frame)
{
    const kvo::Quat& q = frame.getLocalRotate();
    put(d, q.x);
    put(d, q.y);
    put(d, q.z);
    put(d, q.w);
    put(d, frame.getLocalTranslate());
}

void put(DescriptionWriter& d, const kvo::AffineMatrix4x4& m)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            put(d, m(row, column));
        }
    }
}

void put(DescriptionWriter& d, const kvoCollide::Shape& shape)
{
    // The address goes first, so that a shape swapped for one of equal size still shows.
    put(d, &shape);
    put(d, shape.getLocalTransform());
    switch (shape.getType()) {
    case kvoCollide::Shape::BOX: {
        const kvo::Vec3& h = static_cast<const kvoCollide::Box&>(shape).getHalfExtents();
        put(d, h.x);
        put(d, h.y);
        put(d, h.z);
        break;
    }
    case kvoCollide::Shape::SPHERE:
        put(d, static_cast<const kvoCollide::Sphere&>(shape).getRadius());
        break;
    // Both types are read through their common base, RoundedShape; the address already tells one
    // from the other.
    case kvoCollide::Shape::CYLINDER:
    case kvoCollide::Shape::CAPSULE:
        put(d, static_cast<const kvoCollide::RoundedShape&>(shape).getRadius());
        put(d, static_cast<const kvoCollide::RoundedShape&>(shape).getHeight());
        break;
    case kvoCollide::Shape::HEIGHT_FIELD: {
        const auto& field = static_cast<const kvoCollide::HeightField&>(shape);
        d.push_back(field.getResolutionX());
        d.push_back(field.getResolutionY());
        put(d, field.getSizeX());
        put(d, field.getSizeY());
        // Its samples by their revision: read one by one at every step, the 65,536 samples of
        // a terrain 256 wide took 0.2 ms a step, five times what stepping a box on it took.
        d.push_back(field.getRevision());
        break;
    }
    case kvoCollide::Shape::GROUP:
        // Children are described by recursion, so groups may hold groups.
        for (const auto& child : static_cast<const kvoCollide::ShapeGroup&>(shape).getShapes()) {
            put(d, *child);
        }
        // Marks the end of the group. A child starts with its address, which is not 0, so the last
        // child of a group cannot be confused with a shape that follows the group.
        d.push_back(0);
        break;
    // Other types are told by their address and local transform alone.
    default:
        break;
    }
}

void putGeometry(DescriptionWriter& d, const kvoCollide::Geometry& geometry)
{
    put(d, &geometry);
    d.push_back(geometry.getEnableCollisions());
    put(d, *geometry.getFrame());
    // A geometry without a shape ends after its frame; the next value is then the next geometry's
    // address or the end of the description.
    if (const kvoCollide::Shape* shape = geometry.getShape()) {
        put(d, *shape);
    }
}

// Four values for each row after the address and the switch: compliance, damping and the two ends
// of the force range.
void putRows(DescriptionWriter& d, const kvo::ElementaryConstraint& rows)
{
    put(d, &rows);
    d.push_back(rows.getEnable());
    for (std::size_t row = 0; row < rows.getNumRows(); ++row) {
        put(d, rows.getCompliance(row));
        put(d, rows.getDamping(row));
        const auto range = rows.getForceRange(row);
        put(d, range.lower);
        put(d, range.upper);
    }
}

template <typename Distances>
void putSlack(DescriptionWriter& d, const kvo::SlackParameters<Distances>& slack)
{
    const Distances& distances = slack.getSlackDistances();
    put(d, distances.x);
    put(d, distances.y);
    // Decided at compile time: distances with a z give four values with the angle, those without
    // give three.
    if constexpr (requires { distances.z; }) {
        put(d, distances.z);
    }
    put(d, slack.getSlackAngle());
}

} // namespace

bool finiteState(const kvo::RigidBody& body)
{
    return body.getFrame()->getLocalTranslate().isFinite() && body.getVelocity().isFinite() &&
           body.getAngularVelocity().isFinite();
}

bool describeBody(Description& kept, const kvo::RigidBody& body)
{
    DescriptionWriter d(kept);
    d.push_back(body.getMotionControl());
    // Only whether the state is finite goes in, not the state itself. A body that moves keeps its
    // description, while one whose position turns NaN changes it once, and once more on recovery.
    d.push_back(finiteState(body));
    put(d, body.getMassProperties()->getMass());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            put(d, body.getMassProperties()->getInertiaTensor()(row, column));
        }
    }
    put(d, *body.getCmFrame());
    for (const auto& geometry : body.getGeometries()) {
        putGeometry(d, *geometry);
    }
    return d.finish();
}

bool describeGeometry(Description& kept, const kvoCollide::Geometry& geometry)
{
    DescriptionWriter d(kept);
    putGeometry(d, geometry);
    return d.finish();
}

// At most one of the two slack pointers is set; both stay null for a joint without play. The
// pointers are borrowed from the constraint, so the parts must not outlive it.
JointParts partsOf(const kvo::Constraint& constraint)
{
    JointParts parts;
    if (const auto* hinge = dynamic_cast<const kvo::SlackHingeJoint*>(&constraint)) {
        parts.slack3 = hinge;
    } else if (const auto* lock = dynamic_cast<const kvo::SlackLockJoint*>(&constraint)) {
        parts.slack3 = lock;
    } else if (const auto* prismatic = dynamic_cast<const kvo::SlackPrismaticJoint*>(&constraint)) {
        parts.slack2 = prismatic;
    } else if (const auto* cylindrical =
                   dynamic_cast<const kvo::SlackCylindricalJoint*>(&constraint)) {
        parts.slack2 = cylindrical;
    }
    // Adds one coordinate's controllers in the fixed order motor, range, lock, friction. With two
    // coordinates the list has eight entries, and the lock of the second is at 1 * 4 + 2 = 6.
    const auto addBuiltIn =
        [&parts](kvo::ElementaryConstraint* motor, kvo::ElementaryConstraint* range,
                 kvo::ElementaryConstraint* lock, kvo::ElementaryConstraint* friction) {
            parts.builtIn.insert(parts.builtIn.end(), {motor, range, lock, friction});
        };
    // Asked apart from the play above, since a joint can have both play and coordinates. A class
    // that is neither leaves the list empty.
    if (const auto* oneDof = dynamic_cast<const kvo::Constraint1DOF*>(&constraint)) {
        addBuiltIn(oneDof->getMotor1D(), oneDof->getRange1D(), oneDof->getLock1D(),
                   oneDof->getFrictionController());
    } else if (const auto* twoDof = dynamic_cast<const kvo::Constraint2DOF*>(&constraint)) {
        for (std::size_t dof = 0; dof < 2; ++dof) {
            addBuiltIn(twoDof->getMotor1D(dof), twoDof->getRange1D(dof), twoDof->getLock1D(dof),
                       twoDof->getFrictionController(dof));
        }
    }
    return parts;
}

bool describeJoint(Description& kept, const kvo::Constraint& constraint, const JointParts& parts)
{
    DescriptionWriter d(kept);
    d.push_back(constraint.getEnable());
    d.push_back(static_cast<std::uint64_t>(constraint.getSolveType()));
    const kvo::AttachmentPair& pair = *constraint.getAttachmentPair();
    for (std::size_t side = 0; side < 2; ++side) {
        const kvo::Attachment& attachment = *pair.getAttachment(side);
        // Null for a side attached to the world, which goes in as 0.
        put(d, attachment.getRigidBody());
        // A frame on the world may hang from others: their changes move it.
        for (const kvo::Frame* frame = attachment.getFrame(); frame;
             frame = attachment.getRigidBody() ? nullptr : frame->getParent()) {
            put(d, *frame);
        }
    }
    for (std::size_t i = 0; i < constraint.getNumElementaryConstraints(); ++i) {
        putRows(d, *constraint.getElementaryConstraint(i));
    }
    if (parts.slack3) {
        putSlack(d, *parts.slack3);
    } else if (parts.slack2) {
        putSlack(d, *parts.slack2);
    }
    // Which controllers act decides whether the joint can join an articulation.
    for (const kvo::ElementaryConstraint* controller : parts.builtIn) {
        // Only the switches go in, since these controllers were found once with the joint's parts.
        // The secondary ones below are looked up at each call, so their addresses go in as well.
        d.push_back(controller->getEnable());
    }
    for (std::size_t i = 0; i < constraint.getNumSecondaryConstraints(); ++i) {
        const kvo::ElementaryConstraint* controller = constraint.getSecondaryConstraint(i);
        put(d, controller);
        d.push_back(controller->getEnable());
    }
    return d.finish();
}

} // namespace kvoBullet
