#include "foundation/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EndedProcess.h"
#include "SocketFile.h"
#include "TemporaryFolder.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

namespace {

void writeFile(const std::string& path, const std::string& contents, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << contents;
    ::chmod(path.c_str(), mode);
}

// The read end of a FIFO, open before the write; what came through, once it
// is over (less than a pipe holds).
std::function<std::string()> readerOf(const std::string& fifo)
{
    int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return [fd] {
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    };
}

mode_t kindOf(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

mode_t permissionsOf(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string linkText(const std::string& path)
{
    char buffer[4096];
    ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Every name in the folders that looks like a temporary file of a write.
std::vector<std::string> temporariesIn(const std::vector<std::string>& folders)
{
    std::vector<std::string> found;
    for (const std::string& folder : folders)
        for (const std::string& name : TemporaryFolder::list(folder))
            if (name.starts_with("."))
                found.push_back(folder + "/" + name);
    return found;
}

// A listening socket at `path` that takes one connection and keeps what it
// is sent.
class SocketReader {
public:
    explicit SocketReader(const std::string& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 1) != 0)
            return;
        thread_ = std::thread([this] {
            int connection = ::accept(fd_, nullptr, nullptr);
            char buffer[4096];
            for (ssize_t n; connection >= 0 && (n = ::read(connection, buffer, sizeof buffer)) > 0;)
                received_.append(buffer, static_cast<std::size_t>(n));
            if (connection >= 0)
                ::close(connection);
        });
    }
    ~SocketReader()
    {
        if (thread_.joinable()) {
            ::shutdown(fd_, SHUT_RDWR);
            thread_.join();
        }
        ::close(fd_);
    }
    // What came in, once the writer has gone.
    std::string received()
    {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    int fd_ = -1;
    std::thread thread_;
    std::string received_;
};

}  // namespace

TEST(AtomicFileTest, WhatStandsAtThePathDecidesHowItIsWritten)
{
    struct Case {
        const char* name;
        // Makes what stands at `path` (in `folder`, with `other` a second
        // folder); answers a reader of what gets written through, if any.
        std::function<std::function<std::string()>(const std::string& folder, const std::string& path,
                                                   const std::string& other)>
            make;
        bool written;
        const char* error = nullptr;  // when not written
        mode_t kindAfter = 0;         // of the path itself
        mode_t modeAfter = 0;         // of what the contents went to, when it is a file
        // Where the contents are to be read afterwards, relative to `other`
        // ("" for the path itself, nullptr for nowhere).
        const char* readFrom = "";
    };
    const std::string contents = "new contents\n";
    const auto fileOfMode = [](mode_t mode) {
        return [mode](auto&, const std::string& path, auto&) {
            writeFile(path, "old", mode);
            return nullptr;
        };
    };
    const Case cases[] = {
        {.name = "nothing there",
         .make = [](auto&, auto&, auto&) { return nullptr; },
         .written = true,
         .kindAfter = S_IFREG,
         .modeAfter = 0640},
        {.name = "a file, mode 0600",
         .make = fileOfMode(0600),
         .written = true,
         .kindAfter = S_IFREG,
         .modeAfter = 0600},
        {.name = "a file, mode 0755",
         .make = fileOfMode(0755),
         .written = true,
         .kindAfter = S_IFREG,
         .modeAfter = 0755},
        {.name = "a link to a file in another folder",
         .make =
             [](auto&, const std::string& path, const std::string& other) {
                 writeFile(other + "/target", "old", 0604);
                 ::symlink((other + "/target").c_str(), path.c_str());
                 return nullptr;
             },
         .written = true,
         .kindAfter = S_IFLNK,
         .modeAfter = 0604,
         .readFrom = "target"},
        {.name = "a relative link to a relative link",
         .make =
             [](const std::string& folder, const std::string& path, const std::string& other) {
                 writeFile(other + "/target", "old", 0644);
                 ::symlink(("../" + other.substr(other.rfind('/') + 1) + "/target").c_str(),
                           (folder + "/middle").c_str());
                 ::symlink("middle", path.c_str());
                 return nullptr;
             },
         .written = true,
         .kindAfter = S_IFLNK,
         .modeAfter = 0644,
         .readFrom = "target"},
        {.name = "a link to nothing yet",
         .make =
             [](auto&, const std::string& path, const std::string& other) {
                 ::symlink((other + "/made").c_str(), path.c_str());
                 return nullptr;
             },
         .written = true,
         .kindAfter = S_IFLNK,
         .modeAfter = 0640,
         .readFrom = "made"},
        {.name = "a FIFO that is read",
         .make =
             [](auto&, const std::string& path, auto&) {
                 ::mkfifo(path.c_str(), 0600);
                 return readerOf(path);
             },
         .written = true,
         .kindAfter = S_IFIFO,
         .readFrom = nullptr},
        {.name = "a link to a FIFO that is read",
         .make =
             [](auto&, const std::string& path, const std::string& other) {
                 std::string fifo = other + "/fifo";
                 ::mkfifo(fifo.c_str(), 0600);
                 ::symlink(fifo.c_str(), path.c_str());
                 return readerOf(fifo);
             },
         .written = true,
         .kindAfter = S_IFLNK,
         .readFrom = nullptr},
        {.name = "a FIFO that no one reads",
         .make =
             [](auto&, const std::string& path, auto&) {
                 ::mkfifo(path.c_str(), 0600);
                 return nullptr;
             },
         .written = false,
         .error = "no program reads from the FIFO",
         .kindAfter = S_IFIFO,
         .readFrom = nullptr},
        {.name = "a socket that listens",
         .make = [](auto&, const std::string& path, auto&) -> std::function<std::string()> {
             auto reader = std::make_shared<SocketReader>(path);
             return [reader] { return reader->received(); };
         },
         .written = true,
         .kindAfter = S_IFSOCK,
         .readFrom = nullptr},
        {.name = "a socket that no one listens on",
         .make =
             [](auto&, const std::string& path, auto&) {
                 makeSocketFile(path);
                 return nullptr;
             },
         .written = false,
         .error = "Connection refused",
         .kindAfter = S_IFSOCK,
         .readFrom = nullptr},
        {.name = "a folder",
         .make =
             [](auto&, const std::string& path, auto&) {
                 ::mkdir(path.c_str(), 0755);
                 return nullptr;
             },
         .written = false,
         .error = "Is a directory",
         .kindAfter = S_IFDIR,
         .readFrom = nullptr},
        {.name = "a loop of links",
         .make =
             [](const std::string& folder, const std::string& path, auto&) {
                 ::symlink((folder + "/other").c_str(), path.c_str());
                 ::symlink(path.c_str(), (folder + "/other").c_str());
                 return nullptr;
             },
         .written = false,
         .error = "Too many levels of symbolic links",
         .kindAfter = S_IFLNK,
         .readFrom = nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder root;
        // Short names: a socket's path has little room.
        const std::string folder = root / "a";
        const std::string other = root / "b";
        ::mkdir(folder.c_str(), 0755);
        ::mkdir(other.c_str(), 0755);
        const std::string path = folder + "/f";
        auto reader = c.make(folder, path, other);

        std::string error;
        EXPECT_EQ(AtomicFile::write(path, contents, error, 0640), c.written) << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(kindOf(path), c.kindAfter);
        if (c.kindAfter == S_IFLNK) {
            EXPECT_NE(linkText(path), "") << "the link stays";
        }
        if (c.readFrom) {
            std::string file = *c.readFrom ? other + "/" + c.readFrom : path;
            EXPECT_EQ(TemporaryFolder::read(file), contents);
            EXPECT_EQ(permissionsOf(file), c.modeAfter);
        }
        if (reader) {
            EXPECT_EQ(reader(), c.written ? contents : std::string());
        }
        EXPECT_THAT(temporariesIn({folder, other}), IsEmpty());
    }
}

TEST(AtomicFileTest, ADeviceIsWrittenThroughAndNotReplaced)
{
    TemporaryFolder folder;
    const std::string device = folder / "null";
    // The null device's numbers, made here rather than named in /dev.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    const std::string link = folder / "output.png";
    ::symlink(device.c_str(), link.c_str());
    for (const std::string& path : {device, link}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_TRUE(AtomicFile::write(path, "a picture", error)) << error;
        EXPECT_EQ(kindOf(device), static_cast<mode_t>(S_IFCHR));
    }
    EXPECT_EQ(kindOf(link), static_cast<mode_t>(S_IFLNK));
    EXPECT_THAT(TemporaryFolder::list(folder.path()), ElementsAre("null", "output.png"));
}

TEST(AtomicFileTest, AReaderThatGoesAwayFailsTheWriteInsteadOfEndingTheProgram)
{
    TemporaryFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    // The reader takes a little and leaves while the writer still has far
    // more than the pipe holds to give.
    std::thread reader([readEnd] {
        // A writer that never comes ends the wait after a minute.
        pollfd ready{.fd = readEnd, .events = POLLIN, .revents = 0};
        ::poll(&ready, 1, 60000);
        char buffer[16];
        [[maybe_unused]] ssize_t n = ::read(readEnd, buffer, sizeof buffer);
        ::close(readEnd);
    });
    std::string error;
    EXPECT_FALSE(AtomicFile::write(fifo, std::string(8 * 1024 * 1024, 'x'), error));
    reader.join();
    EXPECT_EQ(error, "Broken pipe");
    EXPECT_EQ(kindOf(fifo), static_cast<mode_t>(S_IFIFO));
}

TEST(AtomicFileTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile)
{
    TemporaryFolder folder;
    const std::string path = folder.write("settings.plist", "old contents");
    // In a child, so that the limit binds nothing else.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{.rlim_cur = 1024, .rlim_max = RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool written = AtomicFile::write(path, std::string(4096, 'x'), error);
        ::_exit(!written && error == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TemporaryFolder::read(path), "old contents");
    EXPECT_THAT(TemporaryFolder::list(folder.path()), ElementsAre("settings.plist"));
}

TEST(AtomicFileTest, OnlyTheTemporariesThatNoLiveWriterHoldsAreRemoved)
{
    pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string dead = std::to_string(ended);
    const std::string live = std::to_string(::getpid());

    struct Case {
        std::string name;
        // Removed without, and with, the lock that every writer takes.
        bool removed;
        bool removedUnderWritersLock;
        bool locked = false;
        bool folder = false;
    };
    const std::vector<Case> cases = {
        {.name = ".s.plist." + dead + ".Ab3dE6", .removed = true, .removedUnderWritersLock = true},
        {.name = ".s.plist." + live + ".Ab3dE6", .removed = false, .removedUnderWritersLock = false},
        {.name = ".s.plist." + dead + ".Xy9zW1", .removed = false, .removedUnderWritersLock = false, .locked = true},
        // An earlier writer's, with no pid in the name.
        {.name = ".s.plist.Qr5tU7", .removed = false, .removedUnderWritersLock = true},
        {.name = ".s.plist.Qr5tU8", .removed = false, .removedUnderWritersLock = false, .locked = true},
        // Not temporaries of this file.
        {.name = "s.plist", .removed = false, .removedUnderWritersLock = false},
        {.name = "s.plist.corrupt-20240305T101112Z", .removed = false, .removedUnderWritersLock = false},
        {.name = ".other.plist." + dead + ".Ab3dE6", .removed = false, .removedUnderWritersLock = false},
        {.name = ".s.plist." + dead + ".toolong", .removed = false, .removedUnderWritersLock = false},
        {.name = ".s.plist." + dead + ".Ab3d-6", .removed = false, .removedUnderWritersLock = false},
        {.name = ".s.plist.x" + dead + ".Ab3dE6", .removed = false, .removedUnderWritersLock = false},
        {.name = ".s.plist." + dead + ".Fo1der", .removed = false, .removedUnderWritersLock = false, .folder = true},
    };
    for (bool writersLock : {false, true}) {
        SCOPED_TRACE(writersLock ? "under the writers' lock" : "alone");
        TemporaryFolder folder;
        std::vector<int> locks;
        std::vector<std::string> kept;
        for (const Case& c : cases) {
            if (c.folder) {
                ::mkdir((folder / c.name).c_str(), 0755);
            } else {
                folder.write(c.name, "partial");
                if (c.locked) {
                    locks.push_back(::open((folder / c.name).c_str(), O_RDONLY | O_CLOEXEC));
                    ::flock(locks.back(), LOCK_EX);
                }
            }
            if (!(writersLock ? c.removedUnderWritersLock : c.removed))
                kept.push_back(c.name);
        }
        std::size_t removed = AtomicFile::removeAbandonedTemporaries(folder / "s.plist", writersLock);
        EXPECT_EQ(removed, cases.size() - kept.size());
        EXPECT_THAT(TemporaryFolder::list(folder.path()), UnorderedElementsAreArray(kept));
        for (int fd : locks)
            ::close(fd);
    }
}

TEST(AtomicFileTest, AWriteClearsAwayWhatInterruptedWritesOfTheSameFileLeft)
{
    pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    TemporaryFolder folder;
    folder.write(".entry.desktop." + std::to_string(ended) + ".Ab3dE6", "half");
    std::string error;
    ASSERT_TRUE(AtomicFile::write(folder / "entry.desktop", "whole", error)) << error;
    EXPECT_THAT(TemporaryFolder::list(folder.path()), ElementsAre("entry.desktop"));
}
