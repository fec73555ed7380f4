/*
 * Warns about external visual meshes that cannot be read, one warning per path.
 */
#include "kvovelmora/VisualMeshFiles.h"

#include "kvoUtil/TrimeshReaderWriter.h"
#include "velmora/EchoedText.h"
#include "velmora/Log.h"
#include "velmora/Visuals/Geometries/ExternalTriMeshGeometry.h"

#include <filesystem>
#include <unordered_set>

namespace kvovelmora {

// An empty reason drops the parentheses too.
void warnUnreadVisualMesh(const std::string& path, const std::string& why)
{
    VELMORA_LOG_WARN(
        "Cannot read the visual mesh {}{}: collision geometries are drawn in its place",
        velmora::escapedControls(path), why.empty() ? "" : " (" + why + ")");
}

// Returns the number of distinct paths refused, not of objects. A null object fails the cast and
// is skipped.
std::size_t
warnUnreadVisualMeshes(const std::vector<std::shared_ptr<velmora::Core::Object>>& objects)
{
    std::unordered_set<std::string> warned;
    for (const auto& object : objects) {
        const auto* mesh =
            dynamic_cast<const velmora::Visuals::Geometries::ExternalTriMeshGeometry*>(
                object.get());
        if (!mesh) {
            continue;
        }
        const std::string path = mesh->path();
        // Relative paths are passed over without a check. Only refused paths are remembered, so a
        // readable mesh used twice is checked twice.
        if (!std::filesystem::path(path).is_absolute() || warned.contains(path)) {
            continue;
        }
        if (auto why = kvoUtil::TrimeshReaderWriter::meshFileRefusal(path); !why.empty()) {
            warned.insert(path);
            warnUnreadVisualMesh(path, why);
        }
    }
    return warned.size();
}

} // namespace kvovelmora
