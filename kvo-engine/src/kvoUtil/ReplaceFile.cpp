#include "kvoUtil/ReplaceFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace kvoUtil {
namespace {

namespace fs = std::filesystem;

constexpr int maxTemporaryNames = 1000;
// What a temporary name adds to its base: ".tmp-", a process id of at most ten digits, "-" and
// a number of at most three.
constexpr std::size_t temporarySuffixBytes = 19;
// What a cut base adds: "~" and sixteen hex digits of the whole name.
constexpr std::size_t cutMarkBytes = 17;

// When this process started, near enough: a temporary last written before is an earlier
// process's.
const fs::file_time_type processStart = fs::file_time_type::clock::now();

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

// The first part of the target's temporary names: its own file name, or, where a temporary name
// would not fit in a folder entry, the start of it, "~" and a hash of all of it, which keeps the
// temporaries of two long names that begin alike apart.
std::string temporaryBase(const std::string& fileName)
{
    if (fileName.size() + temporarySuffixBytes <= NAME_MAX) {
        return fileName;
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : fileName) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    constexpr char digits[] = "0123456789abcdef";
    std::string base = fileName.substr(0, NAME_MAX - temporarySuffixBytes - cutMarkBytes) + "~";
    for (int shift = 60; shift >= 0; shift -= 4) {
        base += digits[(hash >> shift) & 0xf];
    }
    return base;
}

// The process id of a temporary name of the base (base ".tmp-" pid "-" number); 0 for any
// other name.
::pid_t temporaryOwner(std::string_view name, std::string_view base)
{
    constexpr std::string_view marker = ".tmp-";
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(marker)) {
        return 0;
    }
    const std::string_view rest = name.substr(base.size() + marker.size());
    ::pid_t owner = 0;
    const auto [dash, failed] = std::from_chars(rest.data(), rest.data() + rest.size(), owner);
    const std::string_view number = rest.substr(static_cast<std::size_t>(dash - rest.data()));
    if (failed != std::errc() || owner <= 0 || number.size() < 2 || number.front() != '-' ||
        number.find_first_not_of("0123456789", 1) != std::string_view::npos) {
        return 0;
    }
    return owner;
}

// Removes the temporaries of the target that a process which is gone left behind (killed while
// it wrote): last written before this process started, their process no longer running.
void removeStaleTemporaries(const fs::path& target)
{
    const std::string base = temporaryBase(target.filename().string());
    std::error_code code;
    fs::directory_iterator entries(target.has_parent_path() ? target.parent_path() : ".", code);
    for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
        const fs::path& entry = entries->path();
        const ::pid_t owner = temporaryOwner(entry.filename().string(), base);
        std::error_code ignored;
        if (owner != 0 && owner != ::getpid() && entries->is_regular_file(ignored) &&
            fs::last_write_time(entry, ignored) < processStart && ::kill(owner, 0) != 0 &&
            errno == ESRCH) {
            fs::remove(entry, ignored);
        }
    }
}

// A new file beside the target, open for writing, under the first free temporary name; -1
// with errno set when none could be made. O_EXCL opens nothing that stands there, not even
// through a link.
int createTemporary(const fs::path& target, fs::path& temporary)
{
    const std::string stem =
        (target.parent_path() / temporaryBase(target.filename().string())).string() + ".tmp-" +
        std::to_string(::getpid()) + "-";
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
            // Never opened: a pipe without a reader would hold the write for ever, and a device
            // has no file to replace.
            return cannotWrite(error, path, "it is no regular file");
        }
        target = fs::canonical(path, code);
        if (code) {
            return cannotWrite(error, path, code.message());
        }
        if (::access(target.c_str(), W_OK) != 0) {
            return cannotWrite(error, path, reasonOf(errno));
        }
    }
    if (follow) {
        removeStaleTemporaries(target);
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
