#include "foundation/ProcessExecutable.h"

#include "foundation/NSBundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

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

std::shared_ptr<NSBundle> ProcessExecutable::bundle() const
{
    auto bundle = NSBundle::bundleForExecutablePath(String(path_));
    if (!bundle || bundle->bundleIdentifier().empty())
        return nullptr;
    struct stat file { };
    if (::stat(bundle->executablePath().utf8().c_str(), &file) != 0 || file.st_dev != device_ || file.st_ino != inode_)
        return nullptr;
    return bundle;
}

String ProcessExecutable::bundleIdentifier() const
{
    auto found = bundle();
    return found ? found->bundleIdentifier() : String();
}
