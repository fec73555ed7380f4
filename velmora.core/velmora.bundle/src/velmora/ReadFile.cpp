#include "velmora/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace velmora {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Closes its descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// "cannot be opened (Permission denied)" and the like; a path that leads round a loop of
// symbolic links is said to be one.
std::string systemReason(const char* failed, int error)
{
    if (error == ELOOP) {
        return "is a loop of symbolic links";
    }
    return std::string("cannot be ") + failed + " (" + std::generic_category().message(error) + ")";
}

// Opens the file for reading when it is a regular file of at most `sizeLimit` bytes; otherwise
// sets `failure`. The open does not block: a FIFO without a writer would wait for one.
Descriptor openRegular(const std::filesystem::path& path, std::uintmax_t sizeLimit,
                       std::string& failure, struct stat& status)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        failure = systemReason("opened", errno);
    } else if (S_ISDIR(status.st_mode)) {
        failure = "is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        failure = "is not a regular file";
    } else {
        failure = oversizeReason(static_cast<std::uintmax_t>(status.st_size), sizeLimit);
    }
    return file;
}

} // namespace

std::string oversizeReason(std::uintmax_t length, std::uintmax_t sizeLimit)
{
    return length > sizeLimit ? "is larger than " + std::to_string(sizeLimit) + " bytes"
                              : std::string();
}

std::string unreadableReason(const std::filesystem::path& path, std::uintmax_t sizeLimit)
{
    std::string failure;
    struct stat status {};
    openRegular(path, sizeLimit, failure, status);
    return failure;
}

FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t sizeLimit)
{
    FileRead result;
    struct stat status {};
    const auto file = openRegular(path, sizeLimit, result.failure, status);
    if (!result.ok()) {
        return result;
    }
    // The file may grow while it is read: the limit holds for what is read, not for its size.
    auto& content = result.content;
    content.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t length = 0;
    for (;;) {
        if (length == content.size()) {
            if (auto reason = oversizeReason(length, sizeLimit); !reason.empty()) {
                return {{}, std::move(reason)};
            }
            content.resize(std::min<std::uintmax_t>(length * 2, sizeLimit + 1));
        }
        const auto count = ::read(file.get(), content.data() + length, content.size() - length);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {{}, systemReason("read", errno)};
        }
        length += static_cast<std::size_t>(count);
    }
    if (auto reason = oversizeReason(length, sizeLimit); !reason.empty()) {
        return {{}, std::move(reason)};
    }
    content.resize(length);
    if (std::string_view(content).starts_with(byteOrderMark)) {
        content.erase(0, byteOrderMark.size());
    }
    return result;
}

std::string readFile(const std::string& path)
{
    return readFile(std::filesystem::path(path));
}

std::string readFile(const std::filesystem::path& path)
{
    auto read = readRegularFile(path);
    if (!read.ok()) {
        throw std::runtime_error("Failed to open file \"" + path.string() + "\"");
    }
    return std::move(read.content);
}

} // namespace velmora
