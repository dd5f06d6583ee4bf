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

}  // namespace detail

template <class F> void SimulatedDesktop::changeRunning(pid_t pid, F&& change)
{
    SimulatedApplication application = *findRunning(pid);
    change(application);
    putRunning(std::move(application));
}

}  // namespace simulation
