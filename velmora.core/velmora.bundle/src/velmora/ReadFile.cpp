#include "velmora/ReadFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace velmora {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void failToOpen(const std::filesystem::path& path)
{
    throw std::runtime_error("Failed to open file \"" + path.string() + "\"");
}

} // namespace

std::string readFile(const std::string& path)
{
    return readFile(std::filesystem::path(path));
}

std::string readFile(const std::filesystem::path& path)
{
    // A directory opens like a file on POSIX but cannot be read; it must not pass for an empty file.
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        failToOpen(path);
    }
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in) {
        failToOpen(path);
    }
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        failToOpen(path);
    }
    if (std::string_view(content).starts_with(byteOrderMark)) {
        content.erase(0, byteOrderMark.size());
    }
    return content;
}

} // namespace velmora
