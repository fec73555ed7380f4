#include "kvoIO/SceneFile.h"

#include "SceneReader.h"
#include "SceneWriter.h"

#include "kvoUtil/ReplaceFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace kvoIO {

namespace {

void setError(std::string* error, std::string text)
{
    if (error) {
        *error = std::move(text);
    }
}

} // namespace

std::optional<SceneFormat> formatOf(const std::string& path)
{
    const auto extension = std::filesystem::path(path).extension().string();
    if (extension == ".akvo") {
        return SceneFormat::TEXT;
    }
    if (extension == ".kvo") {
        return SceneFormat::BINARY;
    }
    return std::nullopt;
}

bool writeFile(const std::string& path, const kvoSDK::Simulation* simulation,
               const kvoSDK::Assembly* assembly, std::string* error)
{
    const auto format = formatOf(path);
    if (!format || !simulation || !assembly) {
        setError(error, format ? "no simulation or assembly to write"
                               : "a scene file ends in .kvo or .akvo: " + path);
        return false;
    }
    // Gathered first, so that a refused scene touches no file; then written block by block,
    // never joined into one string.
    const auto document = scene::gather(*simulation, *assembly, *format, error);
    if (!document) {
        return false;
    }
    return kvoUtil::replaceFile(
        path, [&document](const auto& piece) { document->write(piece); },
        kvoUtil::LinkRule::REPLACE_LINK, error);
}

bool readFile(const std::string& path, kvoSDK::Simulation* simulation, kvoSDK::Assembly* assembly,
              int /*selection: everything is read*/, std::string* error)
{
    const auto format = formatOf(path);
    if (!format || !simulation || !assembly) {
        setError(error, format ? "no simulation or assembly to read into"
                               : "a scene file ends in .kvo or .akvo: " + path);
        return false;
    }
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        setError(error, "no scene file " + path);
        return false;
    }
    const auto size = std::filesystem::file_size(path, code);
    if (code || size > maxSceneFileBytes) {
        setError(error, "the scene file " + path + " is larger than 512 MiB or unreadable");
        return false;
    }
    // Parsed as it is read, block by block: no copy of the whole file is made. The limit holds
    // for a file that grows while it is read, too.
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        setError(error, "cannot read " + path);
        return false;
    }
    scene::DocumentBytes bytes(stream, maxSceneFileBytes);
    return scene::readScene(bytes, *format, *simulation, *assembly, error);
}

} // namespace kvoIO
