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
// controllers (each coordinate's motor, range, lock and friction).
struct JointParts {
    const kvo::SlackParameters<kvo::Vec3>* slack3 = nullptr;
    const kvo::SlackParameters<kvo::Vec2>* slack2 = nullptr;
    std::vector<const kvo::ElementaryConstraint*> builtIn;
};

JointParts partsOf(const kvo::Constraint& constraint);

// Each clears the description first; a description kept from step to step takes no allocation.
void describeBody(Description& d, const kvo::RigidBody& body);
void describeGeometry(Description& d, const kvoCollide::Geometry& geometry);
// The joint's bodies, attachment frames, enable switch, solve type, rows, play and controllers
// with their enable switches.
void describeJoint(Description& d, const kvo::Constraint& constraint, const JointParts& parts);

// Whether the body's position and velocities are finite.
bool finiteState(const kvo::RigidBody& body);

} // namespace kvoBullet
