#pragma once

// What a mapped model holds in the engine, as `velmora --engine` prints it.

#include "kvoSDK/Assembly.h"

#include <ostream>

namespace velmora::cli {

// One line per object, indented two blanks per level of nesting, in the engine's add order:
// the assembly, then its bodies (each with its mass, centre of mass and inertia diagonal, marked
// "(generated)" where the engine generated them, then its geometries and their shapes' kinds), its free
// geometries, its joints by kind, merged bodies, terrains, observer frames, its sub-assemblies and power lines.
void printEngineView(const kvoSDK::Assembly& assembly, std::ostream& out);

} // namespace velmora::cli
