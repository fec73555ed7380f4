#pragma once

#include <filesystem>
#include <string>

namespace velmora {

// The whole content of a file, without a leading UTF-8 byte-order mark.
// Throws std::runtime_error("Failed to open file \"<path>\"") when the file cannot be read.
std::string readFile(const std::string& path);
std::string readFile(const std::filesystem::path& path);

} // namespace velmora
