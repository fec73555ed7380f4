#pragma once

// The joint kinds a scene file carries, by the name the document gives each.

#include "kvo/Constraint.h"
#include "kvo/Vec2.h"

#include <optional>
#include <span>
#include <string_view>

namespace kvoIO::scene {

struct JointKind {
    std::string_view name;
    // Whether the constraint is of exactly this kind.
    bool (*is)(const kvo::Constraint& constraint);
    kvo::ConstraintRef (*make)(kvo::RigidBody* body1, kvo::Frame* frame1, kvo::RigidBody* body2,
                               kvo::Frame* frame2);
    // The number of slack distances (0 for a joint without play).
    std::size_t slackDistances;
};

std::span<const JointKind> jointKinds();

// A controller a joint carries from the start: its slot ("motor", "range", "lock" or
// "friction") and the free degree of freedom it serves.
struct BuiltIn {
    std::string_view slot;
    std::size_t dof;
    kvo::ElementaryConstraint* controller;
};
std::vector<BuiltIn> builtInControllers(const kvo::Constraint& constraint);

// The play of a slack joint as its distances followed by its angle; none for another joint.
std::optional<std::vector<double>> slackOf(const kvo::Constraint& constraint);
// Sets the play from distances followed by the angle; false when the values are refused.
bool setSlack(kvo::Constraint& constraint, const std::vector<double>& values);

} // namespace kvoIO::scene
