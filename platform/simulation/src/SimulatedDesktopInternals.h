#pragma once

#include "simulation/SimulatedDesktop.h"

#include <utility>

// What more than one of the sources of SimulatedDesktop needs: the desktop is
// one class, defined across files by subject.

namespace simulation {

namespace detail {

// Whether the application may become the active one.
inline bool canBeActive(const SimulatedApplication& application)
{
    return !application.terminated && application.activationPolicy != ActivationPolicy::Prohibited;
}

// Whether the window is the application's front window, main and focused:
// raising it then changes nothing.
inline bool isRaised(const SimulatedApplication& application, CGWindowID number)
{
    return !application.windows.empty() && application.windows.front().number == number &&
           application.mainWindow == number && application.focusedWindow == number;
}

}  // namespace detail

template <class F> void SimulatedDesktop::changeRunning(pid_t pid, F&& change)
{
    SimulatedApplication application = *findRunning(pid);
    change(application);
    putRunning(std::move(application));
}

}  // namespace simulation
