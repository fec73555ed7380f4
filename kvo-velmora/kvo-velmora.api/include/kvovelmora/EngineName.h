#pragma once

#include "velmora/Object.h"

#include <string>

namespace kvovelmora {

// The name of the engine object made for a model object: the member name of an object that
// has an owner (the evaluator names members "holder.member"), the whole name of one without
// (a const instance such as "Physics3D.Charges.World"). Error messages keep the dotted name.
std::string engineName(const velmora::Core::Object& object);

} // namespace kvovelmora
