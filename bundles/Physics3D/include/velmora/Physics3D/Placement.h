#pragma once

// Where bodies and systems stand: whether a transform still holds the values its model
// declared, and the transform of a body or system in the world system.

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Values.h"
#include "velmora/Object.h"

#include <memory>

namespace velmora::Physics3D {

// True when the model assigned no component of the transform: its position is empty or reports
// x, y and z as declared members, and its rotation is empty or reports x, y, z and w. A part made
// by a native function declares nothing, so it is never default. An empty transform is default.
bool isDefaultTransform(const Math::AffineTransform* transform);

// The transform that maps the object's frame into the world system: the local transform of a
// rigid body's kinematics or of a system (the identity for any other object), multiplied on the
// left by the local transform of every enclosing system up to the first owner that is no
// system. For a rigid body or system that no system encloses it is the object's own transform
// object itself, shared and not copied; otherwise a new transform with new parts, in which an
// empty position or rotation reads as zero or the identity. A rigid body or system without a
// local transform, or an enclosing system without one, raises std::runtime_error naming that
// object.
std::shared_ptr<Math::AffineTransform> reduceToWorldSystemTransform(const Core::Object& object);
// The same transform as plain values, bit for bit, without making model objects.
Math::Values::Placement worldSystemPlacement(const Core::Object& object);

} // namespace velmora::Physics3D
