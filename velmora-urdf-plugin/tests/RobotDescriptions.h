#pragma once

// The folder of the public robot descriptions the tests read (of the Debian package dart-doc).

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::Plugins::Urdf::test {

// The folder holding urdf/ and sdf/; a clear failure when the descriptions are missing.
inline std::filesystem::path robotsDirectory()
{
    const std::filesystem::path directory = VELMORA_URDF_ROBOTS_DIR;
    if (!std::filesystem::is_directory(directory / "urdf")) {
        ADD_FAILURE() << "The public robot descriptions are missing from " << directory
                      << ": install the Debian package dart-doc (scripts/install-deps.sh) or "
                         "configure VELMORA_URDF_ROBOTS_DIR with the folder holding urdf/ and "
                         "sdf/";
    }
    return directory;
}

} // namespace velmora::Plugins::Urdf::test
