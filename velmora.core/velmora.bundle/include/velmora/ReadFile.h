#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

// The largest file the system reads, and the longest model text it takes.
inline constexpr std::uintmax_t maxFileSize = std::uintmax_t{1} << 30;

// Why a file or text of `length` bytes is refused: "is larger than <sizeLimit> bytes"; empty
// when it is at most `sizeLimit` bytes.
std::string oversizeReason(std::uintmax_t length, std::uintmax_t sizeLimit = maxFileSize);

// A file read whole, or why it was not.
struct FileRead {
    std::string content;
    // Empty when the file was read; else the reason, e.g. "is a directory".
    std::string failure;

    bool ok() const { return failure.empty(); }
};

// Why the file cannot be read by readRegularFile; empty when it can. Only a regular file of at
// most `sizeLimit` bytes can: it is opened without blocking, so a FIFO or a device is refused,
// never waited for or read.
std::string unreadableReason(const std::filesystem::path& path,
                             std::uintmax_t sizeLimit = maxFileSize);

// The whole content of a regular file of at most `sizeLimit` bytes, without a leading UTF-8
// byte-order mark, or why it cannot be read. Never raises.
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t sizeLimit = maxFileSize);

// The same, raising std::runtime_error("Failed to open file \"<path>\"") when the file cannot
// be read.
std::string readFile(const std::string& path);
std::string readFile(const std::filesystem::path& path);

} // namespace velmora
