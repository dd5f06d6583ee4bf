#pragma once

// The pid of a process that has ended and been reaped: one that no running
// process has (until the system hands it out again), for tests of what is
// done with files that name their writer.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline pid_t endedProcessId()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child;
}
