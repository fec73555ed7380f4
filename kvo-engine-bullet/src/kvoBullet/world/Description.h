#pragma once

#include "kvo/Constraint.h"
#include "kvo/RigidBody.h"
#include "kvo/SlackParameters.h"
#include "kvo/Vec2.h"
#include "kvoCollide/Geometry.h"

#include <cstdint>
#include <vector>

namespace kvoBullet {

// Everything a solver object is built from, as bits: the object is built again when any of it
// changes. Frames and velocities of bodies are not in it (they are copied in at each step), nor
// the values a joint's controllers act with (they are read at each step).
using Description = std::vector<std::uint64_t>;

// The parts of a joint that its class decides, found once: its play, and its built-in
// controllers (each coordinate's motor, range, lock and friction, all made), which each step
// reads and writes.
struct JointParts {
    const kvo::SlackParameters<kvo::Vec3>* slack3 = nullptr;
    const kvo::SlackParameters<kvo::Vec2>* slack2 = nullptr;
    std::vector<kvo::ElementaryConstraint*> builtIn;
};

JointParts partsOf(const kvo::Constraint& constraint);

// Each writes the description over the one kept from the last time, value by value, and returns
// whether any value differs: a description that stays the same is neither copied nor compared
// apart, and takes no allocation.
bool describeBody(Description& kept, const kvo::RigidBody& body);
bool describeGeometry(Description& kept, const kvoCollide::Geometry& geometry);
// The joint's bodies, attachment frames, enable switch, solve type, rows, play and controllers
// with their enable switches.
bool describeJoint(Description& kept, const kvo::Constraint& constraint, const JointParts& parts);

// Whether the body's position and velocities are finite.
bool finiteState(const kvo::RigidBody& body);

} // namespace kvoBullet
