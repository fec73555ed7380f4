#include "kvoUtil/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace kvoUtil {
namespace {

namespace fs = std::filesystem;

constexpr int maxTemporaryNames = 1000;

bool cannotWrite(std::string* error, const std::string& path, const std::string& reason)
{
    if (error) {
        *error = "cannot write " + path + ": " + reason;
    }
    return false;
}

std::string reasonOf(int code)
{
    return std::system_category().message(code);
}

// Writes all the content and closes the file: the errno of the first failure, 0 for none.
// Pieces after a failure are passed over.
int writeAndClose(int file, const FileContent& content)
{
    int failure = 0;
    content([&](std::string_view bytes) {
        while (!bytes.empty() && failure == 0) {
            const ::ssize_t written = ::write(file, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            } else if (written == 0) {
                failure = EIO;
            } else if (errno != EINTR) {
                failure = errno;
            }
        }
    });
    if (::close(file) != 0 && failure == 0) {
        failure = errno;
    }
    return failure;
}

// A new file beside the target, open for writing, under the first free temporary name; -1
// with errno set when none could be made. O_EXCL opens nothing that stands there, not even
// through a link.
int createTemporary(const fs::path& target, fs::path& temporary)
{
    const std::string stem = target.string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int number = 0; number < maxTemporaryNames; ++number) {
        temporary = stem + std::to_string(number);
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

} // namespace

bool replaceFile(const std::string& path, std::string_view bytes, LinkRule rule, std::string* error)
{
    return replaceFile(
        path, [bytes](const auto& piece) { piece(bytes); }, rule, error);
}

bool replaceFile(const std::string& path, const FileContent& content, LinkRule rule,
                 std::string* error)
{
    const bool follow = rule == LinkRule::FOLLOW_LINK;
    std::error_code code;
    const fs::file_status status = follow ? fs::status(path, code) : fs::symlink_status(path, code);
    if (fs::is_directory(status)) {
        return cannotWrite(error, path, "it is a folder");
    }
    const bool keepFile = follow && fs::exists(status);
    fs::path target = path;
    if (keepFile) {
        if (!fs::is_regular_file(status)) {
            // A device or a pipe has no file to replace: it takes the bytes as they come.
            const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            const int failure = file < 0 ? errno : writeAndClose(file, content);
            return failure == 0 || cannotWrite(error, path, reasonOf(failure));
        }
        target = fs::canonical(path, code);
        if (code) {
            return cannotWrite(error, path, code.message());
        }
        if (::access(target.c_str(), W_OK) != 0) {
            return cannotWrite(error, path, reasonOf(errno));
        }
    }
    fs::path temporary;
    const int file = createTemporary(target, temporary);
    if (file < 0) {
        return cannotWrite(error, path, reasonOf(errno));
    }
    int failure = 0;
    // Before the write: the new bytes are never open to more than the earlier file was.
    if (keepFile &&
        ::fchmod(file, static_cast<::mode_t>(status.permissions() & fs::perms::mask)) != 0) {
        failure = errno;
        ::close(file);
    } else {
        failure = writeAndClose(file, content);
    }
    if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return cannotWrite(error, path, reasonOf(failure));
    }
    return true;
}

} // namespace kvoUtil
