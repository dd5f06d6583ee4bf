#include "bus/ProcessExecutable.h"

#include "foundation/NSBundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace bus {

std::optional<ProcessExecutable> ProcessExecutable::of(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    // The file itself, through the link: a path can be given to another
    // file after the process started, the link's target can't.
    struct stat running { };
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer || ::stat(link.c_str(), &running) != 0)
        return std::nullopt;
    ProcessExecutable executable;
    executable.path_.assign(buffer, static_cast<std::size_t>(length));
    executable.device_ = running.st_dev;
    executable.inode_ = running.st_ino;
    return executable;
}

String ProcessExecutable::bundleIdentifier() const
{
    auto bundle = NSBundle::bundleForExecutablePath(String(path_));
    if (!bundle || bundle->bundleIdentifier().empty())
        return String();
    struct stat file { };
    if (::stat(bundle->executablePath().utf8().c_str(), &file) != 0 || file.st_dev != device_ || file.st_ino != inode_)
        return String();
    return bundle->bundleIdentifier();
}

}  // namespace bus
