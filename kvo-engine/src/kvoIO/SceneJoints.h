#pragma once

// The joint kinds a scene file carries, by the name the document gives each.

#include "kvo/Constraint.h"
#include "kvo/Vec2.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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
// The built-in controllers of a joint in order: four for each of at most two free degrees of
// freedom, listed without allocating (a reader asks for them once per controller it reads).
class BuiltIns {
public:
    void append(const BuiltIn& builtIn) { m_items.at(m_size++) = builtIn; }
    const BuiltIn* begin() const { return m_items.data(); }
    const BuiltIn* end() const { return m_items.data() + m_size; }

private:
    std::array<BuiltIn, 8> m_items{};
    std::size_t m_size = 0;
};
BuiltIns builtInControllers(const kvo::Constraint& constraint);

// The play of a slack joint as its distances followed by its angle; none for another joint.
std::optional<std::vector<double>> slackOf(const kvo::Constraint& constraint);
// Sets the play from distances followed by the angle; false when the values are refused.
bool setSlack(kvo::Constraint& constraint, const std::vector<double>& values);

} // namespace kvoIO::scene
