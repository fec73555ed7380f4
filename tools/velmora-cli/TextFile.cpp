#include "TextFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <stdexcept>
#include <system_error>

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("cannot write " + path + ": " + reason);
}

std::string lastSystemError()
{
    return errno != 0 ? std::strerror(errno) : "the write failed";
}

// Writes `text` into the file at `target`, created or truncated; `path` names it in a raise.
void writeInto(const fs::path& target, std::string_view text, const std::string& path)
{
    errno = 0;
    std::ofstream stream(target, std::ios::binary | std::ios::trunc);
    if (stream) {
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.close();
    }
    if (!stream) {
        cannotWrite(path, lastSystemError());
    }
}

} // namespace

void writeTextFile(const std::string& path, std::string_view text)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool exists = fs::exists(status);
    if (fs::is_directory(status)) {
        cannotWrite(path, "it is a folder");
    }
    if (exists && !fs::is_regular_file(status)) {
        writeInto(path, text, path);
        return;
    }
    fs::path target = path;
    if (exists) {
        target = fs::canonical(path, error);
        if (error) {
            cannotWrite(path, error.message());
        }
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        cannotWrite(path, lastSystemError());
    }
    fs::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid());
    std::error_code ignored;
    try {
        writeInto(temporary, text, path);
    } catch (const std::runtime_error&) {
        fs::remove(temporary, ignored);
        throw;
    }
    if (exists) {
        fs::permissions(temporary, status.permissions(), ignored);
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, ignored);
        cannotWrite(path, error.message());
    }
}

} // namespace velmora::cli
