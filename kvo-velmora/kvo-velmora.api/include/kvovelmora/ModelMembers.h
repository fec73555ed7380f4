#pragma once

// Model objects by path from another, as a controller names what it drives: member names joined
// with "." ("left.speed1"), each an object member of the object before it. Paths and names are
// echoed in errors as every message echoes input (velmora/EchoedText.h).

#include "velmora/Object.h"
#include "velmora/Physics/Signals/Input.h"

#include <memory>
#include <string>

namespace kvovelmora {

// The model object `path` reaches from `object`; std::runtime_error "<path>: <name> is no object
// member" for the first name that reaches none.
std::shared_ptr<velmora::Core::Object>
modelMember(const std::shared_ptr<velmora::Core::Object>& object, const std::string& path);

// The input `path` reaches from `scene`; std::runtime_error "<path> reaches no input" when the
// object it reaches is none.
std::shared_ptr<velmora::Physics::Signals::Input>
modelInput(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path);

// The kinds of input signal a controller aims at an input by path.
enum class InputSignalKind { Real, Bool, Robot };

// Whether the input-signal listener writes a signal of `kind` aimed at `input` into the engine:
// a real signal an angle, velocity, force, torque, fraction, position or duration input; a bool
// signal an enable, engage, activate or lock-up input; a robot signal a robot input.
bool drivesInput(InputSignalKind kind, const velmora::Physics::Signals::Input& input);

// modelInput, for a signal of `kind`; std::runtime_error "<path> is a <input's model>, which
// takes no <signal class>" ("left.hold is a Physics.Signals.EnableInteractionInput, which takes
// no RealInputSignal") for an input that such a signal does not drive.
std::shared_ptr<velmora::Physics::Signals::Input>
modelInputFor(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path,
              InputSignalKind kind);

} // namespace kvovelmora
