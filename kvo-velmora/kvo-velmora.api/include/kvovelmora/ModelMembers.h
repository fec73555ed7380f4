#pragma once

// Model objects by path from another, as a controller names what it drives: member names joined
// with "." ("left.speed1"), each an object member of the object before it.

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

} // namespace kvovelmora
