#pragma once

// Visual mesh files (Visuals.Geometries.ExternalTriMeshGeometry) as the tool's viewer meets
// them: one it cannot read leaves its bodies drawn by their collision geometries, with one
// warning for the file. `velmora --check` warns alike for the files it finds unreadable, so that
// the check says what the view will.

#include "velmora/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {

// "Cannot read the visual mesh <path>: collision geometries are drawn in its place", with why
// after the path when it is known: "Cannot read the visual mesh <path> (it does not exist): …".
// The path is echoed with its control bytes escaped.
void warnUnreadVisualMesh(const std::string& path, const std::string& why = {});

// For every visual mesh among the objects whose absolute path names no file the mesh readers
// open (missing, no regular file, past the size limit), the warning with why, once for each
// file; the number of files warned about. Paths that are not absolute are the viewer's errors
// and are passed over here, as are files that open but do not parse.
std::size_t
warnUnreadVisualMeshes(const std::vector<std::shared_ptr<velmora::Core::Object>>& objects);

} // namespace kvovelmora
