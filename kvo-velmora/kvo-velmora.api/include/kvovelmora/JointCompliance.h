#pragma once

// How soft, how damped and how loose a joint is: the model's flexibility and dissipation of one
// direction turned into the compliance and damping of an engine row, the directions of each
// joint kind laid onto the joint's degrees of freedom, and the play of the slack joints taken
// from the constant clearances. Joints, controllers, gears and contact materials share the two
// rules. Nothing here reports an error: a model of a type the rules do not know, or a degree of
// freedom beyond the joint's rows, leaves the engine's value as it was.

#include "kvo/BallJoint.h"
#include "kvo/Constraint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/ElementaryConstraint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"
#include "velmora/Physics/Forward.h"
#include "velmora/Physics3D/Forward.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace kvovelmora {

using FlexibilityPtr =
    std::shared_ptr<velmora::Physics::Interactions::Flexibility::DefaultFlexibility>;
using DissipationPtr =
    std::shared_ptr<velmora::Physics::Interactions::Dissipation::DefaultDissipation>;

// Rigid: 2^-52. Linear elastic: the largest finite double for a stiffness of exactly 0, else
// 1 / stiffness (negatives and NaN kept). Anything else, or nothing: none.
std::optional<double> complianceFromFlexibility(const FlexibilityPtr& flexibility);

// The damping of a direction from its dissipation and the flexibility of the same direction: a
// relaxation-time damping gives its time whatever the flexibility; only on a linear-elastic
// direction of a stiffness other than 0, a mechanical damping gives damping_constant /
// stiffness (none when that is no number, as for an infinite constant over an infinite
// stiffness), and any other dissipation its one numeric `kvo_relaxation_time` annotation.
// Otherwise none.
std::optional<double> dampingFromDissipation(const DissipationPtr& dissipation,
                                             const FlexibilityPtr& flexibility);

// A row of a constraint: the elementary constraint that holds it and the row inside it.
struct ConstraintRow {
    kvo::ElementaryConstraint* elementary = nullptr;
    std::size_t row = 0;
};

// Degree of freedom `dof` of a constraint: its dof-th row counted over the ordinary elementary
// constraints in order; none beyond them.
std::optional<ConstraintRow> findElementaryConstraintForDof(const kvo::Constraint& constraint,
                                                            std::size_t dof);

// Sets the row's compliance; a compliance at or above the largest finite double, or NaN, sets
// the row's force range to [0, 0] instead (the row transmits no force) and leaves the
// compliance as it was.
void applyRowFlexibility(
    kvo::ElementaryConstraint& elementary, std::size_t row,
    const velmora::Physics::Interactions::Flexibility::DefaultFlexibility* flexibility);
void applyRowDissipation(
    kvo::ElementaryConstraint& elementary, std::size_t row,
    const velmora::Physics::Interactions::Dissipation::DefaultDissipation* dissipation,
    const velmora::Physics::Interactions::Flexibility::DefaultFlexibility* flexibility);
void applyDofFlexibility(kvo::Constraint& constraint, std::size_t dof,
                         const FlexibilityPtr& flexibility);
void applyDofDissipation(kvo::Constraint& constraint, std::size_t dof,
                         const DissipationPtr& dissipation, const FlexibilityPtr& flexibility);

// Every named direction of the mate's flexibility and dissipation onto the joint's degree of
// freedom for it. A slack joint takes the operation of its base kind.
void applyFlexibilityAndDissipation(kvo::BallJoint& joint,
                                    const velmora::Physics3D::Interactions::Ball& mate);
void applyFlexibilityAndDissipation(kvo::CylindricalJoint& joint,
                                    const velmora::Physics3D::Interactions::Cylindrical& mate);
void applyFlexibilityAndDissipation(kvo::Hinge& joint,
                                    const velmora::Physics3D::Interactions::Hinge& mate);
void applyFlexibilityAndDissipation(kvo::LockJoint& joint,
                                    const velmora::Physics3D::Interactions::Lock& mate);
void applyFlexibilityAndDissipation(kvo::Prismatic& joint,
                                    const velmora::Physics3D::Interactions::Prismatic& mate);

// The play of a slack joint from the constant clearance of its kind: the distances along
// normal, cross (and main, for hinges and locks) and the angle around all axes; an absent
// distance or angle counts as 0. False when the engine refuses them (a negative or non-finite
// value), which changes nothing.
bool applySlackParameters(
    kvo::SlackHingeJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantHingeClearance& clearance);
bool applySlackParameters(
    kvo::SlackLockJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantLockClearance& clearance);
bool applySlackParameters(
    kvo::SlackCylindricalJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantCylindricalClearance& clearance);
bool applySlackParameters(
    kvo::SlackPrismaticJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantPrismaticClearance& clearance);

} // namespace kvovelmora
