/*
 * A joint between two attached bodies, built from groups of ordinary rows, named secondary
 * constraints and the controllers of its angles. Callers number the rows straight through all the
 * groups; findRow turns such a number into a group and a row inside it, and the per-row getters
 * and setters go through that. The derived joints register their angles while they are
 * constructed, after the base has made the attachment pair. The one-angle joint reports its angle
 * from the attachment frames until a state is written to it.
 */
#include "kvo/Constraint.h"

#include "kvo/Constraint1DOF.h"
#include "kvo/Constraint2DOF.h"

#include "internal/AppendUnique.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

namespace kvo {

Constraint::Constraint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : m_attachmentPair(new AttachmentPair(body1, frame1, body2, frame2))
{}

bool Constraint::setSolveType(int solveType)
{
    if (solveType < 1 || solveType > 5) {
        return false;
    }
    m_solveType = solveType;
    return true;
}

RigidBody* Constraint::getBodyAt(std::size_t index) const
{
    const Attachment* attachment = m_attachmentPair->getAttachment(index);
    return attachment ? attachment->getRigidBody() : nullptr;
}

ElementaryConstraint* Constraint::getElementaryConstraint(std::size_t index) const
{
    return index < m_numElementary ? m_elementary[index].get() : nullptr;
}

std::size_t Constraint::getNumRows() const
{
    std::size_t rows = 0;
    for (const auto& group : elementary()) {
        rows += group->getNumRows();
    }
    return rows;
}

// Takes each group's size off the number until it falls inside one. With groups of 3 and 2 rows,
// row 4 becomes row 1 of the second group, while row 5 runs past the end and gives a null group,
// which callers must test for.
std::pair<ElementaryConstraint*, std::size_t> Constraint::findRow(std::size_t row) const
{
    for (const auto& group : elementary()) {
        if (row < group->getNumRows()) {
            return {group.get(), row};
        }
        row -= group->getNumRows();
    }
    return {nullptr, 0};
}

bool Constraint::setCompliance(double compliance, std::size_t row)
{
    const auto [elementary, inner] = findRow(row);
    // The inner row is never -1, which an elementary constraint would take as all its rows, so
    // just one row changes.
    return elementary && elementary->setCompliance(compliance, static_cast<int>(inner));
}

bool Constraint::setDamping(double damping, std::size_t row)
{
    const auto [elementary, inner] = findRow(row);
    return elementary && elementary->setDamping(damping, static_cast<int>(inner));
}

double Constraint::getCompliance(std::size_t row) const
{
    const auto [elementary, inner] = findRow(row);
    return elementary ? elementary->getCompliance(inner) : std::numeric_limits<double>::quiet_NaN();
}

double Constraint::getDamping(std::size_t row) const
{
    const auto [elementary, inner] = findRow(row);
    return elementary ? elementary->getDamping(inner) : std::numeric_limits<double>::quiet_NaN();
}

RangeReal Constraint::getForceRange(std::size_t row) const
{
    const auto [elementary, inner] = findRow(row);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return elementary ? elementary->getForceRange(inner) : RangeReal(nan, nan);
}

void Constraint::setForceRange(const RangeReal& range)
{
    for (const auto& group : elementary()) {
        group->setForceRange(range);
    }
}

bool Constraint::addSecondaryConstraint(const Name& name, ElementaryConstraint* controller)
{
    if (!internal::appendUnique(m_secondary, controller)) {
        return false;
    }
    // Named only once the list has accepted it, so a controller refused as a duplicate keeps the
    // name it had.
    controller->setName(name);
    return true;
}

ElementaryConstraint* Constraint::getSecondaryConstraint(std::size_t index) const
{
    return index < m_secondary.size() ? m_secondary[index].get() : nullptr;
}

ElementaryConstraint* Constraint::getSecondaryConstraint(const Name& name) const
{
    // Adding does not check for a name already in use; of several with the same name, the first
    // added is found.
    const auto found = std::find_if(m_secondary.begin(), m_secondary.end(),
                                    [&name](const auto& each) { return each->getName() == name; });
    return found != m_secondary.end() ? found->get() : nullptr;
}

void Constraint::forEachBuiltInController(const ControllerVisitor& /*visit*/) const {}

void Constraint::addRows(Dof::Kind kind, std::initializer_list<Dof::Axis> axes)
{
    // The rows on the stack: no temporary among the joint's lasting parts.
    std::array<Dof, 3> rows;
    std::size_t count = 0;
    for (const Dof::Axis axis : axes) {
        // The checked access throws std::out_of_range for a fourth axis, before the joint has
        // changed.
        rows.at(count++) = {kind, axis};
    }
    if (m_numElementary == m_elementary.size()) {
        throw std::length_error("A constraint holds at most two groups of ordinary rows");
    }
    // The new group copies the rows into its own storage, so the span over the local array need
    // not outlive this call.
    m_elementary[m_numElementary++] =
        new ElementaryConstraint(std::span<const Dof>(rows.data(), count));
}

ConstraintAngleBasedData Constraint::addAngle(Angle::Type type)
{
    // Held by a reference here, so the angle is released if the pair already has two and throws.
    AngleRef angle(new Angle(type));
    m_attachmentPair->addAngle(angle.get());
    return ConstraintAngleBasedData(m_attachmentPair.get(), angle.get());
}

Constraint1DOF::Constraint1DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2,
                               Angle::Type freeDof)
    : Constraint(body1, frame1, body2, frame2)
    , m_controllers(addAngle(freeDof))
{}

void Constraint1DOF::forEachBuiltInController(const ControllerVisitor& visit) const
{
    m_controllers.forEachMade(visit);
}

namespace {

// Where an attachment frame is in the world: relative to its body's frame, or to the world
// without a body.
AffineMatrix4x4 worldMatrix(const Attachment& attachment)
{
    const RigidBody* body = attachment.getRigidBody();
    // The frame's local matrix comes first because the left factor is applied first: from the
    // frame to the body, then from the body to the world.
    return body ? attachment.getFrame()->getLocalMatrix() * body->getFrame()->getMatrix()
                : attachment.getFrame()->getMatrix();
}

} // namespace

double Constraint1DOF::getAttachmentAngle() const
{
    const AttachmentPair& pair = *getAttachmentPair();
    // The first frame in the terms of the second.
    const AffineMatrix4x4 relative =
        worldMatrix(*pair.getAttachment(0)) * worldMatrix(*pair.getAttachment(1)).inverse();
    // The constructor has added the joint's angle, so front() has an element to read. A
    // translational joint measures the first frame's offset along the second's z axis.
    if (pair.getAngles().front()->getType() == Dof::TRANSLATIONAL) {
        return relative.getTranslate().z;
    }
    // Where the first frame's x axis points in the second's normal-cross plane.
    return std::atan2(relative(0, 1), relative(0, 0));
}

double Constraint1DOF::getAngle() const
{
    // A written state takes precedence over the frames, even if they have moved since.
    return m_stateWritten ? m_currentAngle : getAttachmentAngle();
}

void Constraint1DOF::setCurrentState(double angle, double speed)
{
    m_stateWritten = true;
    m_currentAngle = angle;
    m_currentSpeed = speed;
}

Constraint2DOF::Constraint2DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint(body1, frame1, body2, frame2)
    , m_controllers{BuiltInControllers(addAngle(Dof::TRANSLATIONAL)),
                    BuiltInControllers(addAngle(Dof::ROTATIONAL))}
{}

void Constraint2DOF::forEachBuiltInController(const ControllerVisitor& visit) const
{
    for (const BuiltInControllers& controllers : m_controllers) {
        controllers.forEachMade(visit);
    }
}

} // namespace kvo
