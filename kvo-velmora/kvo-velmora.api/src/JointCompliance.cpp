#include "kvovelmora/JointCompliance.h"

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

#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

namespace kvovelmora {

namespace {

namespace Flexibility = velmora::Physics::Interactions::Flexibility;
namespace Dissipation = velmora::Physics::Interactions::Dissipation;
namespace Clearance = velmora::Physics::Interactions::Clearance;

constexpr double rigidCompliance = std::numeric_limits<double>::epsilon();
constexpr double largestDouble = std::numeric_limits<double>::max();

// The model of one direction, read by its member name; empty when the joint-level model is
// absent or the direction holds no model of the type.
template <typename Model>
std::shared_ptr<Model> directionModel(const std::shared_ptr<velmora::Core::Object>& models,
                                      const char* direction)
{
    if (!models) {
        return nullptr;
    }
    const velmora::Core::Any value = models->getDynamic(direction);
    return value.isObject() ? std::dynamic_pointer_cast<Model>(value.asObject()) : nullptr;
}

// The named directions of a joint kind, by degree of freedom.
using Directions = std::span<const char* const>;

constexpr const char* ballDirections[]{"along_normal", "along_cross", "along_main"};
constexpr const char* cylindricalDirections[]{"around_normal", "around_cross", "along_normal",
                                              "along_cross"};
constexpr const char* hingeDirections[]{"along_normal", "along_cross", "along_main",
                                        "around_normal", "around_cross"};
constexpr const char* lockDirections[]{"along_normal",  "along_cross",  "along_main",
                                       "around_normal", "around_cross", "around_main"};
constexpr const char* prismaticDirections[]{"around_normal", "around_cross", "around_main",
                                            "along_normal", "along_cross"};

void applyDirections(kvo::Constraint& joint,
                     const std::shared_ptr<velmora::Core::Object>& flexibility,
                     const std::shared_ptr<velmora::Core::Object>& dissipation,
                     Directions directions)
{
    for (std::size_t dof = 0; dof < directions.size(); ++dof) {
        applyDofFlexibility(
            joint, dof,
            directionModel<Flexibility::DefaultFlexibility>(flexibility, directions[dof]));
    }
    for (std::size_t dof = 0; dof < directions.size(); ++dof) {
        applyDofDissipation(
            joint, dof,
            directionModel<Dissipation::DefaultDissipation>(dissipation, directions[dof]),
            directionModel<Flexibility::DefaultFlexibility>(flexibility, directions[dof]));
    }
}

template <typename Mate>
void applyMateDirections(kvo::Constraint& joint, const Mate& mate, Directions directions)
{
    applyDirections(joint, mate.flexibility(), mate.dissipation(), directions);
}

double distanceOf(const std::shared_ptr<Clearance::ConstantDistanceClearance>& clearance)
{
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
    return joint.setSlackParameters(kvo::Vec3(distanceOf(clearance.along_normal()),
                                              distanceOf(clearance.along_cross()),
                                              distanceOf(clearance.along_main())),
                                    angleOf(clearance.around_all_axes()));
}

// Cylindrical and prismatic clearances: play across the main axis only.
template <typename Joint, typename ConstantClearance>
bool applyTwoDistances(Joint& joint, const ConstantClearance& clearance)
{
    return joint.setSlackParameters(
        kvo::Vec2(distanceOf(clearance.along_normal()), distanceOf(clearance.along_cross())),
        angleOf(clearance.around_all_axes()));
}

} // namespace

std::optional<double> complianceFromFlexibility(const FlexibilityPtr& flexibility)
{
    if (std::dynamic_pointer_cast<Flexibility::Rigid>(flexibility)) {
        return rigidCompliance;
    }
    if (const auto elastic = std::dynamic_pointer_cast<Flexibility::LinearElastic>(flexibility)) {
        return elastic->stiffness() == 0.0 ? largestDouble : 1.0 / elastic->stiffness();
    }
    return std::nullopt;
}

std::optional<double> dampingFromDissipation(const DissipationPtr& dissipation,
                                             const FlexibilityPtr& flexibility)
{
    if (const auto relaxation =
            std::dynamic_pointer_cast<Dissipation::ConstraintRelaxationTimeDamping>(dissipation)) {
        return relaxation->relaxation_time();
    }
    const auto elastic = std::dynamic_pointer_cast<Flexibility::LinearElastic>(flexibility);
    if (!dissipation || !elastic || elastic->stiffness() == 0.0) {
        return std::nullopt;
    }
    if (const auto mechanical =
            std::dynamic_pointer_cast<Dissipation::MechanicalDamping>(dissipation)) {
        const double damping = mechanical->damping_constant() / elastic->stiffness();
        return std::isnan(damping) ? std::nullopt : std::optional<double>(damping);
    }
    return singleNumberAnnotation(*dissipation, "kvo_relaxation_time");
}

std::optional<ConstraintRow> findElementaryConstraintForDof(const kvo::Constraint& constraint,
                                                            std::size_t dof)
{
    for (std::size_t index = 0; index < constraint.getNumElementaryConstraints(); ++index) {
        kvo::ElementaryConstraint* elementary = constraint.getElementaryConstraint(index);
        const std::size_t rows = elementary->getNumRows();
        if (dof < rows) {
            return ConstraintRow{elementary, dof};
        }
        dof -= rows;
    }
    return std::nullopt;
}

void applyRowFlexibility(kvo::ElementaryConstraint& elementary, std::size_t row,
                         const FlexibilityPtr& flexibility)
{
    const std::optional<double> compliance = complianceFromFlexibility(flexibility);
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

void applyRowDissipation(kvo::ElementaryConstraint& elementary, std::size_t row,
                         const DissipationPtr& dissipation, const FlexibilityPtr& flexibility)
{
    if (const std::optional<double> damping = dampingFromDissipation(dissipation, flexibility)) {
        elementary.setDamping(*damping, static_cast<int>(row));
    }
}

void applyDofFlexibility(kvo::Constraint& constraint, std::size_t dof,
                         const FlexibilityPtr& flexibility)
{
    if (const auto found = findElementaryConstraintForDof(constraint, dof)) {
        applyRowFlexibility(*found->elementary, found->row, flexibility);
    }
}

void applyDofDissipation(kvo::Constraint& constraint, std::size_t dof,
                         const DissipationPtr& dissipation, const FlexibilityPtr& flexibility)
{
    if (const auto found = findElementaryConstraintForDof(constraint, dof)) {
        applyRowDissipation(*found->elementary, found->row, dissipation, flexibility);
    }
}

void applyFlexibilityAndDissipation(kvo::BallJoint& joint,
                                    const velmora::Physics3D::Interactions::Ball& mate)
{
    applyMateDirections(joint, mate, ballDirections);
}

void applyFlexibilityAndDissipation(kvo::CylindricalJoint& joint,
                                    const velmora::Physics3D::Interactions::Cylindrical& mate)
{
    applyMateDirections(joint, mate, cylindricalDirections);
}

void applyFlexibilityAndDissipation(kvo::Hinge& joint,
                                    const velmora::Physics3D::Interactions::Hinge& mate)
{
    applyMateDirections(joint, mate, hingeDirections);
}

void applyFlexibilityAndDissipation(kvo::LockJoint& joint,
                                    const velmora::Physics3D::Interactions::Lock& mate)
{
    applyMateDirections(joint, mate, lockDirections);
}

void applyFlexibilityAndDissipation(kvo::Prismatic& joint,
                                    const velmora::Physics3D::Interactions::Prismatic& mate)
{
    applyMateDirections(joint, mate, prismaticDirections);
}

bool applySlackParameters(
    kvo::SlackHingeJoint& joint,
    const velmora::Physics3D::Interactions::Clearance::ConstantHingeClearance& clearance)
{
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
