/*
 * Turns the flexibility, dissipation and clearance models of mates into compliance, damping and
 * slack on the engine's joints. A model is first reduced to an optional number, where no value
 * means that the engine's setting stays as it is. For a whole joint, a list of directions gives
 * the order of its degrees of freedom; each index is resolved to an elementary constraint and a
 * row in it, and the number is written to that row. Damping depends on the flexibility of the same
 * direction, so the two models travel together. Clearances take a separate path, straight to the
 * slack joints' own setter.
 */
#include "kvovelmora/JointCompliance.h"

#include "ClassTest.h"
#include "kvovelmora/KvoAnnotations.h"

#include "velmora/Annotation.h"
#include "velmora/Physics/Interactions/Clearance/ConstantAngleClearance.h"
#include "velmora/Physics/Interactions/Clearance/ConstantDistanceClearance.h"
#include "velmora/Physics/Interactions/Dissipation/ConstraintRelaxationTimeDamping.h"
#include "velmora/Physics/Interactions/Dissipation/MechanicalDamping.h"
#include "velmora/Physics/Interactions/Flexibility/LinearElastic.h"
#include "velmora/Physics/Interactions/Flexibility/Rigid.h"
#include "velmora/Physics3D/Interactions/Ball.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantCylindricalClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantHingeClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantLockClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantPrismaticClearance.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Dissipation/DefaultBallDissipation.h"
#include "velmora/Physics3D/Interactions/Dissipation/DefaultCylindricalDissipation.h"
#include "velmora/Physics3D/Interactions/Dissipation/DefaultHingeDissipation.h"
#include "velmora/Physics3D/Interactions/Dissipation/DefaultLockDissipation.h"
#include "velmora/Physics3D/Interactions/Dissipation/DefaultPrismaticDissipation.h"
#include "velmora/Physics3D/Interactions/Flexibility/DefaultBallFlexibility.h"
#include "velmora/Physics3D/Interactions/Flexibility/DefaultCylindricalFlexibility.h"
#include "velmora/Physics3D/Interactions/Flexibility/DefaultHingeFlexibility.h"
#include "velmora/Physics3D/Interactions/Flexibility/DefaultLockFlexibility.h"
#include "velmora/Physics3D/Interactions/Flexibility/DefaultPrismaticFlexibility.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Lock.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace kvovelmora {

namespace {

namespace Flexibility = velmora::Physics::Interactions::Flexibility;
namespace Dissipation = velmora::Physics::Interactions::Dissipation;
namespace Clearance = velmora::Physics::Interactions::Clearance;
namespace Mates = velmora::Physics3D::Interactions;

// Rigid is written as a tiny positive compliance, about 2.2e-16, rather than as zero.
constexpr double rigidCompliance = std::numeric_limits<double>::epsilon();
// Stands for a spring without stiffness. applyRowFlexibility accepts only compliances below it, so
// this exact value means a row without force and is not written as a compliance.
constexpr double largestDouble = std::numeric_limits<double>::max();

// Compliance is the reciprocal of stiffness, so a stiffness of 2000 gives 0.0005. A flexibility
// that is neither rigid nor linear elastic gives no value, and callers then leave the row
// untouched.
std::optional<double> complianceOf(const Flexibility::DefaultFlexibility* flexibility)
{
    if (modelAs<Flexibility::Rigid>(flexibility)) {
        return rigidCompliance;
    }
    if (const auto* elastic = modelAs<Flexibility::LinearElastic>(flexibility)) {
        // Zero is caught before the division. Negative zero compares equal to 0.0 and is caught
        // too; its reciprocal would be minus infinity, which would pass the less-than test in
        // applyRowFlexibility.
        return elastic->stiffness() == 0.0 ? largestDouble : 1.0 / elastic->stiffness();
    }
    return std::nullopt;
}

// Tries the dissipation kinds in turn. A relaxation time is used as it is, whatever the
// flexibility; the remaining ways need an elastic flexibility with a stiffness other than zero.
std::optional<double> dampingOf(const Dissipation::DefaultDissipation* dissipation,
                                const Flexibility::DefaultFlexibility* flexibility)
{
    if (const auto* relaxation =
            modelAs<Dissipation::ConstraintRelaxationTimeDamping>(dissipation)) {
        return relaxation->relaxation_time();
    }
    const auto* elastic = modelAs<Flexibility::LinearElastic>(flexibility);
    // This guards both uses below: the division by the stiffness and the dereference of the
    // dissipation for its annotation. With a rigid flexibility a mechanical damping therefore
    // yields no value.
    if (!dissipation || !elastic || elastic->stiffness() == 0.0) {
        return std::nullopt;
    }
    if (const auto* mechanical = modelAs<Dissipation::MechanicalDamping>(dissipation)) {
        // The engine's damping is the damping constant over the stiffness: a constant of 50 with a
        // stiffness of 2000 gives 0.025.
        const double damping = mechanical->damping_constant() / elastic->stiffness();
        // The quotient is NaN when either number is NaN or both are infinite; the row then keeps
        // the damping it has.
        return std::isnan(damping) ? std::nullopt : std::optional<double>(damping);
    }
    // Any other kind of dissipation can still give a relaxation time through this annotation. It
    // is taken undivided, and a missing or repeated one gives no value.
    return singleNumberAnnotation(*dissipation, "kvo_relaxation_time");
}

// One named direction of a joint kind: its model in the kind's flexibility and in its
// dissipation.
template <typename JointFlexibility, typename JointDissipation>
struct Direction {
    // Both members are pointers to accessors, so one entry in a joint's list selects the same
    // direction in the flexibility and in the dissipation, and the two cannot get out of step.
    Flexibility::DefaultFlexibility* (JointFlexibility::*flexibility)() const;
    Dissipation::DefaultDissipation* (JointDissipation::*dissipation)() const;
};

// These six are variable templates, instantiated only where they are named. A joint kind's types
// thus need accessors just for the directions in that kind's list, and a ball joint needs none for
// rotation.
template <typename F, typename D>
constexpr Direction<F, D> alongNormal{&F::along_normal_ref, &D::along_normal_ref};
template <typename F, typename D>
constexpr Direction<F, D> alongCross{&F::along_cross_ref, &D::along_cross_ref};
template <typename F, typename D>
constexpr Direction<F, D> alongMain{&F::along_main_ref, &D::along_main_ref};
template <typename F, typename D>
constexpr Direction<F, D> aroundNormal{&F::around_normal_ref, &D::around_normal_ref};
template <typename F, typename D>
constexpr Direction<F, D> aroundCross{&F::around_cross_ref, &D::around_cross_ref};
template <typename F, typename D>
constexpr Direction<F, D> aroundMain{&F::around_main_ref, &D::around_main_ref};

// The model of a direction; none when the joint-level model is absent.
template <typename Model, typename JointModel>
const Model* directionModel(const JointModel* models, Model* (JointModel::*direction)() const)
{
    // The null is carried on as an absent model, so a mate with only a flexibility still gets its
    // compliances, and one with only a dissipation its relaxation times.
    return models ? (models->*direction)() : nullptr;
}

// The mate's flexibility and dissipation, each read as the kind's default type (another type
// counts as absent), onto the degrees of freedom of the directions in order: every compliance
// first, then every damping.
template <typename JointFlexibility, typename JointDissipation, typename Mate>
void applyDirections(
    kvo::Constraint& joint, const Mate& mate,
    std::initializer_list<Direction<JointFlexibility, JointDissipation>> directions)
{
    // Through this base reference the two accessors are looked up in Mate, the same way for each
    // joint kind, and modelAs then narrows what they return.
    const Mates::Mate& models = mate;
    const auto* flexibility = modelAs<JointFlexibility>(models.flexibility_ref());
    const auto* dissipation = modelAs<JointDissipation>(models.dissipation_ref());
    // Three translations and three rotations, the full list of the lock joint. A longer list would
    // make at() throw rather than write past the arrays.
    constexpr std::size_t mostDirections = 6;
    std::array<const Flexibility::DefaultFlexibility*, mostDirections> flexibilities{};
    std::array<const Dissipation::DefaultDissipation*, mostDirections> dissipations{};
    std::size_t count = 0;
    for (const auto& direction : directions) {
        // The position in the list becomes the degree of freedom, so this index must advance for
        // each direction, including those whose model is absent.
        flexibilities.at(count) = directionModel(flexibility, direction.flexibility);
        dissipations.at(count) = directionModel(dissipation, direction.dissipation);
        ++count;
    }
    // An index beyond the joint's rows finds nothing and is passed over.
    for (std::size_t dof = 0; dof < count; ++dof) {
        if (const auto found = findElementaryConstraintForDof(joint, dof)) {
            applyRowFlexibility(*found->elementary, found->row, flexibilities[dof]);
        }
    }
    for (std::size_t dof = 0; dof < count; ++dof) {
        if (const auto found = findElementaryConstraintForDof(joint, dof)) {
            // The flexibility goes along because a mechanical damping has to be divided by the
            // stiffness of its own direction.
            applyRowDissipation(*found->elementary, found->row, dissipations[dof],
                                flexibilities[dof]);
        }
    }
}

double distanceOf(const std::shared_ptr<Clearance::ConstantDistanceClearance>& clearance)
{
    // An absent clearance means no play in that direction, not an unset value.
    return clearance ? clearance->distance() : 0.0;
}

double angleOf(const std::shared_ptr<Clearance::ConstantAngleClearance>& clearance)
{
    return clearance ? clearance->angle() : 0.0;
}

// Hinge and lock clearances: play along all three axes.
template <typename Joint, typename ConstantClearance>
bool applyThreeDistances(Joint& joint, const ConstantClearance& clearance)
{
    // The order normal, cross, main fixes which axis each distance applies to; the single angle
    // serves all axes.
    return joint.setSlackParameters(kvo::Vec3(distanceOf(clearance.along_normal()),
                                              distanceOf(clearance.along_cross()),
                                              distanceOf(clearance.along_main())),
                                    angleOf(clearance.around_all_axes()));
}

// Cylindrical and prismatic clearances: play across the main axis only.
template <typename Joint, typename ConstantClearance>
bool applyTwoDistances(Joint& joint, const ConstantClearance& clearance)
{
    // The clearance's distance along the main axis does not enter, as these joints slide along it.
    return joint.setSlackParameters(
        kvo::Vec2(distanceOf(clearance.along_normal()), distanceOf(clearance.along_cross())),
        angleOf(clearance.around_all_axes()));
}

} // namespace

std::optional<double> complianceFromFlexibility(const FlexibilityPtr& flexibility)
{
    return complianceOf(flexibility.get());
}

std::optional<double> dampingFromDissipation(const DissipationPtr& dissipation,
                                             const FlexibilityPtr& flexibility)
{
    return dampingOf(dissipation.get(), flexibility.get());
}

// Walks the elementary constraints in order and subtracts the rows of each one passed. With 3 rows
// in the first and 2 in the second, index 4 becomes 4 - 3 = 1, the second row of the second
// constraint; index 5 is past the end and gives nothing.
std::optional<ConstraintRow> findElementaryConstraintForDof(const kvo::Constraint& constraint,
                                                            std::size_t dof)
{
    for (std::size_t index = 0; index < constraint.getNumElementaryConstraints(); ++index) {
        kvo::ElementaryConstraint* elementary = constraint.getElementaryConstraint(index);
        const std::size_t rows = elementary->getNumRows();
        // The comparison must come before the subtraction: dof is unsigned and would wrap around
        // if more rows were taken off than it counts.
        if (dof < rows) {
            return ConstraintRow{elementary, dof};
        }
        dof -= rows;
    }
    return std::nullopt;
}

// The row counts within this elementary constraint, not within the joint;
// findElementaryConstraintForDof supplies both. A flexibility without a compliance changes
// nothing.
void applyRowFlexibility(kvo::ElementaryConstraint& elementary, std::size_t row,
                         const Flexibility::DefaultFlexibility* flexibility)
{
    const std::optional<double> compliance = complianceOf(flexibility);
    if (!compliance) {
        return;
    }
    const int index = static_cast<int>(row);
    if (*compliance < largestDouble) {
        elementary.setCompliance(*compliance, index);
    } else {
        // Infinitely soft (or NaN): the row transmits no force.
        elementary.setForceRange(0.0, 0.0, index);
    }
}

// Writes only when dampingOf finds a value, so an absent or unsuitable dissipation leaves the
// row's damping alone.
void applyRowDissipation(kvo::ElementaryConstraint& elementary, std::size_t row,
                         const Dissipation::DefaultDissipation* dissipation,
                         const Flexibility::DefaultFlexibility* flexibility)
{
    if (const std::optional<double> damping = dampingOf(dissipation, flexibility)) {
        elementary.setDamping(*damping, static_cast<int>(row));
    }
}

// The single-direction counterpart of applyDirections, for a caller that knows the index of the
// degree of freedom. An index the constraint does not have is ignored.
void applyDofFlexibility(kvo::Constraint& constraint, std::size_t dof,
                         const FlexibilityPtr& flexibility)
{
    if (const auto found = findElementaryConstraintForDof(constraint, dof)) {
        applyRowFlexibility(*found->elementary, found->row, flexibility.get());
    }
}

// Takes the flexibility too, for the same division by stiffness, but does not write it;
// applyDofFlexibility does that.
void applyDofDissipation(kvo::Constraint& constraint, std::size_t dof,
                         const DissipationPtr& dissipation, const FlexibilityPtr& flexibility)
{
    if (const auto found = findElementaryConstraintForDof(constraint, dof)) {
        applyRowDissipation(*found->elementary, found->row, dissipation.get(), flexibility.get());
    }
}

void applyFlexibilityAndDissipation(kvo::BallJoint& joint, const Mates::Ball& mate)
{
    using F = Mates::Flexibility::DefaultBallFlexibility;
    using D = Mates::Dissipation::DefaultBallDissipation;
    // The order of the list is the joint's order of degrees of freedom: 0 is along normal, 1 along
    // cross and 2 along main. Reordering it would put values on the wrong rows.
    applyDirections<F, D>(joint, mate, {alongNormal<F, D>, alongCross<F, D>, alongMain<F, D>});
}

void applyFlexibilityAndDissipation(kvo::CylindricalJoint& joint, const Mates::Cylindrical& mate)
{
    using F = Mates::Flexibility::DefaultCylindricalFlexibility;
    using D = Mates::Dissipation::DefaultCylindricalDissipation;
    // Rotations come first here, unlike in the hinge: index 0 is around normal and index 2 along
    // normal. The main axis has no entry, since the joint moves freely along and around it.
    applyDirections<F, D>(
        joint, mate, {aroundNormal<F, D>, aroundCross<F, D>, alongNormal<F, D>, alongCross<F, D>});
}

void applyFlexibilityAndDissipation(kvo::Hinge& joint, const Mates::Hinge& mate)
{
    using F = Mates::Flexibility::DefaultHingeFlexibility;
    using D = Mates::Dissipation::DefaultHingeDissipation;
    // The translations take 0 to 2 and the rotations 3 and 4. Around main is left out because it
    // is the hinge's free rotation.
    applyDirections<F, D>(joint, mate,
                          {alongNormal<F, D>, alongCross<F, D>, alongMain<F, D>, aroundNormal<F, D>,
                           aroundCross<F, D>});
}

void applyFlexibilityAndDissipation(kvo::LockJoint& joint, const Mates::Lock& mate)
{
    using F = Mates::Flexibility::DefaultLockFlexibility;
    using D = Mates::Dissipation::DefaultLockDissipation;
    applyDirections<F, D>(joint, mate,
                          {alongNormal<F, D>, alongCross<F, D>, alongMain<F, D>, aroundNormal<F, D>,
                           aroundCross<F, D>, aroundMain<F, D>});
}

void applyFlexibilityAndDissipation(kvo::Prismatic& joint, const Mates::Prismatic& mate)
{
    using F = Mates::Flexibility::DefaultPrismaticFlexibility;
    using D = Mates::Dissipation::DefaultPrismaticDissipation;
    // Again rotations before translations, so along normal is index 3. Along main is missing as
    // the free sliding direction.
    applyDirections<F, D>(joint, mate,
                          {aroundNormal<F, D>, aroundCross<F, D>, aroundMain<F, D>,
                           alongNormal<F, D>, alongCross<F, D>});
}

bool applySlackParameters(
    kvo::SlackHingeJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantHingeClearance& clearance)
{
    // The result is that of the joint's own setSlackParameters, handed back unchanged; the other
    // overloads do the same.
    return applyThreeDistances(joint, clearance);
}

bool applySlackParameters(
    kvo::SlackLockJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantLockClearance& clearance)
{
    return applyThreeDistances(joint, clearance);
}

bool applySlackParameters(
    kvo::SlackCylindricalJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantCylindricalClearance& clearance)
{
    return applyTwoDistances(joint, clearance);
}

bool applySlackParameters(
    kvo::SlackPrismaticJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantPrismaticClearance& clearance)
{
    return applyTwoDistances(joint, clearance);
}

} // namespace kvovelmora
