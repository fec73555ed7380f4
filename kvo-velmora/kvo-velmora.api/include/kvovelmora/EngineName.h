#pragma once

#include "velmora/Object.h"

#include <string>
#include <vector>

namespace kvovelmora {

// The name of the engine object made for a model object: the member name of an object that
// has an owner (the evaluator names members "holder.member"), with the dots the member's own
// name holds ("link_1.001"), the whole name of one without (a const instance such as
// "Physics3D.Charges.World"). Error messages keep the dotted name.
std::string engineName(const velmora::Core::Object& object);

// The engine names of the Physics3D systems that enclose the object below the root, outermost
// first: the sub-assemblies that lead from the root's assembly to the object's.
std::vector<std::string> enclosingEngineNames(const velmora::Core::Object& object);

// Where the engine object made for a model object is found from the scene root's assembly: the
// engine names of the Physics3D systems that enclose the object below the root (the
// sub-assemblies made for them), outermost first, and the object's own, joined with "." as the
// assembly's keys join them (kvoSDK::keyPiece: a name with a dot between backquotes). An
// object without an owner gives its engine name; owners of other kinds (a body holding a
// connector) add nothing.
//
// The one rule the mapper and the signal listeners share: an engine object the mapper puts into
// the assembly of its model object's system (a body, a joint, a sub-assembly) is named by its
// engine name and found along the path; one the engine holds elsewhere (a controller hangs on
// the joint it acts on, which may be of another system; units and connectors are all on the one
// power line) is named by the whole path and found by it.
std::string enginePath(const velmora::Core::Object& object);

} // namespace kvovelmora
