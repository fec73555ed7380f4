#pragma once

// The rewrite of package references in mesh names ("package://<name>/meshes/a.stl") into paths
// under the directory that a package path names.

#include <memory>

namespace velmora {
class ErrorReporter;
}

namespace velmora::Physics3D {
class System;
}

namespace velmora::Urdf {

class PackagePath;

// Rewrites the mesh names of the package in the system's tree: the sub-systems first (each
// system once, however often the tree lists it), then the collision meshes and then the visual
// meshes of the system's own rigid bodies, then a warning for every other package path of the
// system with the same name. A mesh name that begins with "package://", the name and a slash
// gets the package's `path` in place of "package://" and the name. A name whose rest would
// lead outside the package directory (by ".." or through a symbolic link) is kept and reported
// to `reporter` as 30012, when a reporter is given.
void resolvePackagePaths(const std::shared_ptr<Physics3D::System>& system,
                         const PackagePath& packagePath, ErrorReporter* reporter);

} // namespace velmora::Urdf
