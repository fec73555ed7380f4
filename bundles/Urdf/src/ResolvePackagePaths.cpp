/*
 * Replaces the package prefix of mesh names throughout a system's tree with the directory of one
 * package path, and keeps names that would leave that directory. One Resolver serves one call: it
 * walks the sub-systems first, remembers the systems it has visited, and hands the meshes of each
 * rigid body to a single rewrite step. That step tests the prefix, then the text of the rest, then
 * the paths as the file system resolves them, and changes the mesh only when all three agree.
 */
#include "velmora/Urdf/ResolvePackagePaths.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/ExternalTriMeshGeometry.h"
#include "velmora/Physics3D/System.h"
#include "velmora/StringParameterError.h"
#include "velmora/Urdf/PackagePath.h"
#include "velmora/Visuals/Geometries/ExternalTriMeshGeometry.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace velmora::Urdf {

namespace {

namespace fs = std::filesystem;

// The canonical form of a path, symbolic links resolved as far as it exists, without a
// trailing separator; empty when the file system cannot tell.
fs::path canonicalDirectory(const fs::path& path)
{
    std::error_code error;
    // Links are resolved before the text is normalised: where out is a link leading elsewhere,
    // out/../meshes must not shrink to meshes first.
    auto canonical = fs::weakly_canonical(path, error);
    if (error) {
        return {};
    }
    canonical = canonical.lexically_normal();
    // A trailing separator adds an empty last element, which would fail the comparison in
    // liesUnder; /data/rd/ becomes /data/rd.
    return canonical.has_filename() ? canonical : canonical.parent_path();
}

// True when the rest of a mesh name, below the package root, never climbs above that root by
// "..".
bool staysBelowRoot(std::string_view rest)
{
    long depth = 0;
    for (const auto& segment : fs::path(rest)) {
        if (segment == "..") {
            // meshes/../../x.stl counts 1, 0, -1 and fails; meshes/../a.stl counts 1, 0, 1 and
            // passes.
            if (--depth < 0) {
                return false;
            }
        } else if (!segment.empty() && segment != "." && segment != "/") {
            ++depth;
        }
    }
    return true;
}

// True when the canonical target lies in the canonical directory (or is it).
bool liesUnder(const fs::path& target, const fs::path& directory)
{
    const auto canonicalTarget = canonicalDirectory(target);
    const auto canonicalRoot = canonicalDirectory(directory);
    if (canonicalTarget.empty() || canonicalRoot.empty()) {
        return false;
    }
    auto root = canonicalRoot.begin();
    for (auto element = canonicalTarget.begin();
         root != canonicalRoot.end() && element != canonicalTarget.end(); ++root, ++element) {
        // Whole elements are compared, so /data/rd2 does not pass as lying under /data/rd.
        if (*root != *element) {
            return false;
        }
    }
    return root == canonicalRoot.end();
}

class Resolver {
public:
    Resolver(const PackagePath& packagePath, ErrorReporter* reporter)
        : m_packagePath(packagePath)
        , m_prefix("package://" + packagePath.name() + "/")
        , m_reporter(reporter)
    {}

    void resolve(const std::shared_ptr<Physics3D::System>& system)
    {
        // Marked before the descent, so a system that leads back to itself ends the recursion.
        if (!m_visited.insert(system.get()).second) {
            return;
        }
        for (const auto& subsystem : system->findObjectFieldsOfType<Physics3D::System>()) {
            resolve(subsystem);
        }
        for (const auto& body : system->findObjectFieldsOfType<Physics3D::Bodies::RigidBody>()) {
            rewriteAll<Physics3D::Charges::ExternalTriMeshGeometry>(*body);
            rewriteAll<Visuals::Geometries::ExternalTriMeshGeometry>(*body);
        }
        for (const auto& other : system->findObjectFieldsOfType<PackagePath>()) {
            if (other.get() != &m_packagePath && other->name() == m_packagePath.name()) {
                VELMORA_LOG_WARN("Package path with name {} was defined multiple times: {}:\"{}\"",
                                 m_packagePath.name(), other->getName(), other->path());
            }
        }
    }

private:
    template <typename Mesh>
    void rewriteAll(const Core::Object& body)
    {
        for (const auto& mesh : body.findObjectFieldsOfType<Mesh>()) {
            rewrite(*mesh, mesh->path());
        }
    }

    void rewrite(Core::Object& mesh, const std::string& meshPath)
    {
        if (meshPath.compare(0, m_prefix.size(), m_prefix) != 0) {
            return;
        }
        const std::string_view rest = std::string_view(meshPath).substr(m_prefix.size());
        auto resolved = m_packagePath.path() + meshPath.substr(m_prefix.size() - 1);
        const auto& directory = m_packagePath.path();
        // The first test catches a rest that climbs out by its text, the second one that leaves
        // through a link. With an empty directory the result starts at the root, so the root is
        // the limit.
        if (!staysBelowRoot(rest) ||
            !liesUnder(resolved, directory.empty() ? fs::path("/") : fs::path(directory))) {
            if (m_reporter != nullptr) {
                m_reporter->reportError(MeshPathOutsidePackage::create(
                    0, 0, "urdf",
                    meshPath + " of package " + m_packagePath.name() + " leads outside " +
                        directory));
            }
            return;
        }
        // Set by name, since both mesh types arrive here as Core::Object.
        mesh.setDynamic("path", Core::Any(std::move(resolved)));
    }

    const PackagePath& m_packagePath;
    const std::string m_prefix;
    ErrorReporter* m_reporter;
    std::unordered_set<const Core::Object*> m_visited;
};

} // namespace

void resolvePackagePaths(const std::shared_ptr<Physics3D::System>& system,
                         const PackagePath& packagePath, ErrorReporter* reporter)
{
    Resolver(packagePath, reporter).resolve(system);
}

} // namespace velmora::Urdf
