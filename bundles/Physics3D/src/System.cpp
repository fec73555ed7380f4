/*
 * Prepares a physics system when it is initialised: it settles on a reference body, passes
 * initialisation on to the systems held in its fields, and lets a system without an owner run the
 * snap solver. The solver therefore starts after the nested systems have been triggered. The
 * remaining functions choose the default body and forward transform requests to shared helpers.
 */
#include "velmora/Physics3D/System.h"

#include "NameOrder.h"
#include "Snap/Snap.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Bodies/RigidBodyKinematics.h"
#include "velmora/Physics3D/Placement.h"

#include <stdexcept>

namespace velmora::Physics3D {

namespace {

// A body whose transform the model placed; a body without one is not placed.
bool isPlaced(const Bodies::RigidBody& body)
{
    // Missing kinematics, a missing transform and a default transform all count as not placed.
    const auto* kinematics = body.kinematics_ref();
    const auto* transform = kinematics ? kinematics->local_transform_ref() : nullptr;
    return transform != nullptr && !isDefaultTransform(transform);
}

} // namespace

void System::on_init(Core::RuntimeContext& context)
{
    // A reference body that is already set is kept; with no candidates the field is left as it
    // was.
    if (!std::dynamic_pointer_cast<Bodies::RigidBody>(reference_body())) {
        if (auto chosen = chooseReferenceBody()) {
            setDynamic("reference_body",
                       Core::Any(std::shared_ptr<Core::Object>(std::move(chosen))));
        }
    }
    for (const auto& system : findObjectFieldsOfType<System>()) {
        system->triggerOnInit(context);
    }
    // Owned systems skip this step, so nested systems do not each start a solver of their own.
    if (!getOwner()) {
        Snap::Snap solver;
        solver.snap(*this);
    }
}

std::vector<std::pair<std::string, std::shared_ptr<Bodies::RigidBody>>>
System::collectRigidBodyFields() const
{
    return findEntriesOfType<Bodies::RigidBody>();
}

// The placed candidate with the smallest name, else the candidate with the smallest name.
std::shared_ptr<Bodies::RigidBody> System::chooseReferenceBody() const
{
    const auto candidates = collectRigidBodyFields();
    // Returns null when no candidate qualifies, which is what makes the second pass below run. An
    // unplaced "a" thus loses to a placed "b", but wins if neither is placed.
    const auto smallest = [&candidates](bool placedOnly) {
        const std::pair<std::string, std::shared_ptr<Bodies::RigidBody>>* choice = nullptr;
        for (const auto& candidate : candidates) {
            if (placedOnly && !isPlaced(*candidate.second)) {
                continue;
            }
            if (choice == nullptr || nameSortsBefore(candidate.first, choice->first)) {
                choice = &candidate;
            }
        }
        return choice != nullptr ? choice->second : nullptr;
    };
    auto chosen = smallest(true);
    return chosen ? chosen : smallest(false);
}

std::shared_ptr<Math::AffineTransform>
System::reduce_body_to_world_system_transform(std::shared_ptr<Bodies::RigidBody> body)
{
    if (!body) {
        throw std::runtime_error(
            "Physics3D::System::reduce_body_to_world_system_transform expects a "
            "Physics3D.Bodies.RigidBody");
    }
    return reduceToWorldSystemTransform(*body);
}

std::shared_ptr<Math::AffineTransform> System::reduce_to_world_system_transform()
{
    return reduceToWorldSystemTransform(*this);
}

} // namespace velmora::Physics3D
