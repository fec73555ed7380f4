/*
 * Splits a semicolon-separated list of bundle paths and replaces each by its canonical form,
 * keeping their order; the first that does not exist ends the work with an exception.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "velmora/StringUtils.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace kvovelmora {

std::vector<std::string> split_bundle_paths(const std::string& bundle_paths)
{
    std::vector<std::string> paths = velmora::splitString(bundle_paths, ";");
    for (auto& path : paths) {
        if (!std::filesystem::exists(path)) {
            throw std::runtime_error(fmt::format("No such file or directory \"{}\" ", path));
        }
        path = std::filesystem::canonical(path).string();
    }
    return paths;
}

} // namespace kvovelmora
