#pragma once

// Meshes of files, to be drawn: the engine's own formats through its reader, the others through
// the scene graph's reader plug-ins.

#include "kvo/Matrix3x3.h"
#include "kvoCollide/RenderData.h"

#include <string>

namespace kvoOSG {

// The render data of a mesh file, each vertex placed as v · transform: .obj and .stl files as
// kvoUtil::TrimeshReaderWriter::createRenderData reads them, a file of any other format through
// the scene graph's plug-in for its extension (COLLADA .dae, among others), its triangles where
// the file's own nodes put them. A COLLADA file's up axis is not applied: its coordinates are
// taken as the file holds them, in the frame of what it is drawn for, as robot descriptions use
// them; its unit is applied. The engine reader's limits hold for every format. Null for a file
// that is not read (no plug-in for it, not a regular file within the limit, no triangle, beyond
// the limits).
kvoCollide::RenderDataRef readRenderData(const std::string& path,
                                         const kvo::Matrix3x3& transform = kvo::Matrix3x3());

} // namespace kvoOSG
