#pragma once

#include "foundation/String.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

class NSBundle;

// The program a process of the session runs, as the kernel tells it
// (/proc/PID/exe), not as the process says. Any program of the user can take
// names on the session bus and post there; what it runs is what tells an
// application from a program that merely calls itself one.
class ProcessExecutable {
public:
    // Nothing when the process is gone or can't be looked into.
    static std::optional<ProcessExecutable> of(pid_t pid);

    // As the kernel spells it; " (deleted)" follows a file removed since.
    const std::string& path() const { return path_; }

    // The application bundle whose executable is this very file; nullptr for
    // a program that is no bundle's executable (a bare tool, another file
    // beside a bundle's executable, an executable replaced on disk since the
    // process started) or lies in a bundle without an identifier.
    std::shared_ptr<NSBundle> bundle() const;
    // That bundle's identifier; empty without one.
    String bundleIdentifier() const;

private:
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
