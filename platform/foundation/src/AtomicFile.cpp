#include "foundation/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// As many links as the system itself follows before it calls it a loop.
constexpr int maximumLinks = 40;

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file-size limit must fail the write (EFBIG), not end the program. A
// handler someone installed stays: write() fails the same way after it.
void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current { };
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

// While it lives, a reader that goes away fails this thread's writes with
// EPIPE instead of ending the program; a SIGPIPE that the writes raised is
// taken back before the signal is let through again.
class BrokenPipeAsError {
public:
    BrokenPipeAsError()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        blocked_ = ::pthread_sigmask(SIG_BLOCK, &pipe, &previous_) == 0;
    }
    ~BrokenPipeAsError()
    {
        if (!blocked_)
            return;
        if (!alreadyPending_) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const struct timespec now {
            };
            int savedErrno = errno;
            while (::sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
            }
            errno = savedErrno;
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    sigset_t previous_{};
    bool blocked_ = false;
    bool alreadyPending_ = false;
};

// False with errno set when not all of it could be written.
bool writeAll(int fd, std::string_view contents, bool socket = false)
{
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = socket ? ::send(fd, p, left, MSG_NOSIGNAL) : ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool failWith(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

bool failWithErrno(std::string& error, int number)
{
    return failWith(error, std::strerror(number));
}

bool isSpecial(mode_t mode)
{
    return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

bool writeToSocket(const std::string& path, std::string_view contents, std::string& error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return failWithErrno(error, ENAMETOOLONG);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failWithErrno(error, errno);
    bool ok =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && writeAll(fd, contents, true);
    int savedErrno = errno;
    ::close(fd);
    return ok || failWithErrno(error, savedErrno);
}

// A device or a FIFO takes the bytes as they come; it is never replaced.
bool writeThrough(const std::string& path, mode_t mode, std::string_view contents, std::string& error)
{
    if (S_ISSOCK(mode))
        return writeToSocket(path, contents, error);
    // Without blocking: a FIFO that no one reads fails instead of waiting.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(mode))
            return failWith(error, "no program reads from the FIFO");
        return failWithErrno(error, errno);
    }
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !isSpecial(opened.st_mode)) {
        ::close(fd);
        return failWith(error, "the file changed while it was being written");
    }
    // Once it is open, a full pipe waits for its reader as usual.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool ok = false;
    {
        BrokenPipeAsError guard;
        ok = writeAll(fd, contents);
    }
    int savedErrno = errno;
    ::close(fd);
    return ok || failWithErrno(error, savedErrno);
}

bool replace(const std::string& target, std::string_view contents, mode_t newFileMode, std::string& error)
{
    struct stat existing { };
    bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return failWith(error, "the file changed while it was being written");

    AtomicFile::removeAbandonedTemporaries(target);
    std::string folder = folderOf(target);
    std::string pattern = folder + "/." + nameOf(target) + "." + std::to_string(::getpid()) + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(error, errno);
    std::string temporary = buffer.data();
    // Held until the file is renamed or gone: the mark of a live writer.
    ::flock(fd, LOCK_EX | LOCK_NB);

    bool ok = true;
    int savedErrno = 0;
    auto check = [&](bool step) {
        if (ok && !step) {
            ok = false;
            savedErrno = errno;
        }
    };
    // The owner first, where the writer may give it back (changing it clears
    // the set-id bits that the mode then puts back); where it may not, the
    // file becomes the writer's, as any replacement would.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        [[maybe_unused]] int given = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    check(::fchmod(fd, exists ? existing.st_mode & 07777 : newFileMode) == 0);
    check(writeAll(fd, contents));
    check(::fsync(fd) == 0);
    if (ok) {
        // Whatever took the file's place meanwhile is not written over
        // unless it is a regular file too.
        struct stat now { };
        if (::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
            ::unlink(temporary.c_str());
            ::close(fd);
            return failWith(error, "the file changed while it was being written");
        }
    }
    check(ok && ::rename(temporary.c_str(), target.c_str()) == 0);
    if (!ok)
        ::unlink(temporary.c_str());
    ::close(fd);
    if (!ok)
        return failWithErrno(error, savedErrno);
    // The rename itself must reach the disk too.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool isAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// mkstemp's six characters.
bool isRandomSuffix(std::string_view text)
{
    if (text.size() != 6)
        return false;
    for (char c : text)
        if (!isAlphanumeric(c))
            return false;
    return true;
}

// The writer's pid in "<pid>.XXXXXX"; 0 for no such name.
pid_t writerOf(std::string_view rest)
{
    std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 10 || !isRandomSuffix(rest.substr(dot + 1)))
        return 0;
    long long pid = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool isRunning(pid_t pid)
{
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes `file` if it is a regular file that no one holds a lock on.
bool removeUnlocked(const std::string& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened { };
    struct stat named { };
    bool removed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                   ::lstat(file.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
                   named.st_dev == opened.st_dev && ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

bool AtomicFile::write(const std::string& path, std::string_view contents, std::string& error, mode_t newFileMode)
{
    ignoreFileSizeSignal();
    if (path.empty())
        return failWithErrno(error, ENOENT);
    // stat follows every kind of link, also the system's own links to open
    // files (/dev/stdout), which name no file that could be replaced.
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return failWithErrno(error, EISDIR);
        if (!S_ISREG(info.st_mode))
            return writeThrough(path, info.st_mode, contents, error);
    }
    auto target = finalTarget(path, error);
    return target && replace(*target, contents, newFileMode, error);
}

std::optional<std::string> AtomicFile::finalTarget(const std::string& path, std::string& error)
{
    std::string current = path;
    for (int links = 0; links <= maximumLinks; ++links) {
        struct stat info { };
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> text(PATH_MAX + 1);
        ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) {
            error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return std::nullopt;
        }
        std::string next(text.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
    }
    error = std::strerror(ELOOP);
    return std::nullopt;
}

std::size_t AtomicFile::removeAbandonedTemporaries(const std::string& path, bool unnamedWritersLocked)
{
    std::string folder = folderOf(path);
    std::string prefix = "." + nameOf(path) + ".";
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return 0;
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(directory)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        std::string_view rest = name.substr(prefix.size());
        pid_t writer = writerOf(rest);
        bool candidate = writer ? !isRunning(writer) : unnamedWritersLocked && isRandomSuffix(rest);
        if (candidate)
            abandoned.emplace_back(name);
    }
    ::closedir(directory);
    std::size_t removed = 0;
    for (const std::string& name : abandoned)
        removed += removeUnlocked(folder + "/" + name) ? 1 : 0;
    return removed;
}
