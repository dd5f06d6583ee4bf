#include "FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

std::string notRegular(mode_t mode)
{
    // A folder is told as the system tells it.
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    return FileContents::kindOf(mode) + ", not a regular file";
}

std::string tooLarge(std::size_t limit)
{
    return "larger than " + std::to_string(limit / (1024 * 1024)) + " MB, more than the file can sensibly hold";
}

}  // namespace

std::string FileContents::kindOf(unsigned mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return S_ISREG(mode) ? "a regular file" : "a file of unknown kind";
}

FileContents::Status FileContents::read(const std::string& path, std::size_t limit, std::vector<char>& bytes,
                                        std::string& reason)
{
    bytes.clear();
    // Looked at before it is opened: opening a device or a FIFO can block or
    // do something of its own.
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Status::Missing;
        reason = std::strerror(errno);
        return Status::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = notRegular(info.st_mode);
        return Status::NotRegular;
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        reason = tooLarge(limit);
        return Status::TooLarge;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Status::Missing;
        reason = std::strerror(errno);
        return Status::Failed;
    }
    // What was looked at may have been swapped for something else since.
    Status status = Status::Read;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        status = Status::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        reason = notRegular(info.st_mode);
        status = Status::NotRegular;
    }
    // A file that grows while it is read stops at one byte past the bound.
    char buffer[65536];
    while (status == Status::Read) {
        std::size_t room = limit + 1 - bytes.size();
        ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            status = Status::Failed;
        } else if (n == 0) {
            break;
        } else {
            bytes.insert(bytes.end(), buffer, buffer + n);
            if (bytes.size() > limit) {
                reason = tooLarge(limit);
                status = Status::TooLarge;
            }
        }
    }
    ::close(fd);
    if (status != Status::Read)
        bytes.clear();
    return status;
}
