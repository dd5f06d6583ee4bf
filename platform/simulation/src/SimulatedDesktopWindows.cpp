#include "simulation/SimulatedDesktop.h"

#include "ApplicationRecord.h"
#include "SimulatedDesktopInternals.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace simulation {

std::optional<SimulatedDesktop::WindowLocation> SimulatedDesktop::window(CGWindowID number) const
{
    std::lock_guard lock(mutex_);
    pid_t owner = findWindowOwner(number);
    if (owner == 0)
        return std::nullopt;
    const auto& record = running_.at(owner);
    return WindowLocation{.pid = owner,
                          .application = detail::ApplicationRecord::shareApplication(record),
                          .window = detail::ApplicationRecord::shareWindow(record, *record->window(number))};
}

template <class F> void SimulatedDesktop::visitWindowStack(F&& visit) const
{
    std::unordered_set<pid_t> visited;
    // True once `visit` has answered true.
    auto visitApplication = [&](pid_t pid) {
        if (!visited.insert(pid).second)
            return false;
        const auto* application = findRunning(pid);
        if (!application || application->hidden || application->terminated)
            return false;
        for (const auto& window : application->windows) {
            if (!window.minimized && visit(pid, window))
                return true;
        }
        return false;
    };
    if (state_.frontmostApplication != 0 && visitApplication(state_.frontmostApplication))
        return;
    for (pid_t pid : recency_) {
        if (visitApplication(pid))
            return;
    }
    for (pid_t pid : workspace_) {
        if (visitApplication(pid))
            return;
    }
}

std::vector<std::pair<pid_t, CGWindowID>> SimulatedDesktop::windowStack() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<pid_t, CGWindowID>> stack;
    visitWindowStack([&](pid_t pid, const SimulatedWindow& window) {
        stack.emplace_back(pid, window.number);
        return false;
    });
    return stack;
}

std::optional<std::pair<pid_t, CGWindowID>> SimulatedDesktop::windowAtPointLocked(CGPoint point) const
{
    std::optional<std::pair<pid_t, CGWindowID>> hit;
    visitWindowStack([&](pid_t pid, const SimulatedWindow& window) {
        if (!CGRectContainsPoint(window.frame, point))
            return false;
        hit.emplace(pid, window.number);
        return true;
    });
    return hit;
}

std::optional<std::pair<pid_t, CGWindowID>> SimulatedDesktop::windowAtPoint(CGPoint point) const
{
    std::lock_guard lock(mutex_);
    return windowAtPointLocked(point);
}

std::optional<CGWindowID> SimulatedDesktop::openWindow(pid_t pid, SimulatedWindow window)
{
    std::vector<DesktopChange> changes;
    CGWindowID number;
    {
        std::lock_guard lock(mutex_);
        const auto* application = findRunning(pid);
        if (!application || application->terminated)
            return std::nullopt;
        if (window.number == 0)
            window.number = freshWindowNumber();
        else if (numberInUse(window.number))
            return std::nullopt;
        number = window.number;
        changeRunning(pid, [&](SimulatedApplication& opening) {
            bool minimized = window.minimized;
            opening.windows.insert(opening.windows.begin(), std::move(window));
            if (!minimized) {
                opening.mainWindow = number;
                opening.focusedWindow = number;
            }
        });
        windowOwners_[number] = pid;
        changes.push_back({.kind = DesktopChange::Kind::WindowOpened, .pid = pid, .window = number});
    }
    deliver(changes);
    return number;
}

bool SimulatedDesktop::closeWindow(CGWindowID number)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        pid_t owner = findWindowOwner(number);
        if (owner == 0)
            return false;
        changeRunning(owner, [&](SimulatedApplication& application) {
            std::erase_if(application.windows, [&](const auto& window) { return window.number == number; });
            settleMainAndFocus(application);
        });
        windowOwners_.erase(number);
        changes.push_back({.kind = DesktopChange::Kind::WindowClosed, .pid = owner, .window = number});
    }
    deliver(changes);
    return true;
}

void SimulatedDesktop::raiseLocked(pid_t pid, CGWindowID number, std::vector<DesktopChange>& changes)
{
    const auto& record = *running_.at(pid);
    if (!record.window(number) || detail::isRaised(record.application(), number))
        return;
    changeRunning(pid, [&](SimulatedApplication& raising) { raiseWithin(raising, number, changes); });
}

void SimulatedDesktop::raiseWithin(SimulatedApplication& application, CGWindowID number,
                                   std::vector<DesktopChange>& changes)
{
    auto it = std::find_if(application.windows.begin(), application.windows.end(),
                           [&](const auto& window) { return window.number == number; });
    if (it == application.windows.end())
        return;
    // Nothing changes, and nothing is told.
    if (detail::isRaised(application, number))
        return;
    std::rotate(application.windows.begin(), it, it + 1);
    application.mainWindow = number;
    application.focusedWindow = number;
    changes.push_back({.kind = DesktopChange::Kind::WindowRaised, .pid = application.pid, .window = number});
}

bool SimulatedDesktop::raiseWindow(CGWindowID number)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        pid_t owner = findWindowOwner(number);
        if (owner == 0)
            return false;
        raiseLocked(owner, number, changes);
    }
    deliver(changes);
    return true;
}

template <class Differs, class F>
bool SimulatedDesktop::changeWindow(CGWindowID number, DesktopChange::Kind kind, Differs&& differs, F&& change)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        pid_t owner = findWindowOwner(number);
        if (owner == 0)
            return false;
        const auto& record = *running_.at(owner);
        if (differs(record.application(), *record.window(number))) {
            changeRunning(owner, [&](SimulatedApplication& application) {
                change(application, *application.window(number), changes);
            });
            changes.insert(changes.begin(), {.kind = kind, .pid = owner, .window = number});
        }
    }
    deliver(changes);
    return true;
}

bool SimulatedDesktop::focusWindow(CGWindowID number)
{
    return changeWindow(
        number, DesktopChange::Kind::WindowFocused,
        [&](const auto& application, const auto&) { return application.focusedWindow != number; },
        [&](auto& application, auto&, auto&) { application.focusedWindow = number; });
}

bool SimulatedDesktop::setWindowMinimized(CGWindowID number, bool minimized)
{
    return changeWindow(
        number, DesktopChange::Kind::WindowChanged,
        [&](const auto&, const auto& window) { return window.minimized != minimized; },
        [&](auto& application, auto& window, auto& changes) {
            window.minimized = minimized;
            if (minimized) {
                // The next window takes over, as when the main window closes.
                settleMainAndFocus(application);
            } else {
                // A window coming back from the Dock comes to the front.
                raiseWithin(application, number, changes);
            }
        });
}

bool SimulatedDesktop::setWindowFrame(CGWindowID number, CGRect frame)
{
    return changeWindow(
        number, DesktopChange::Kind::WindowChanged,
        [&](const auto&, const auto& window) { return window.frame != frame; },
        [&](auto&, auto& window, auto&) { window.frame = frame; });
}

bool SimulatedDesktop::setWindowTitle(CGWindowID number, std::optional<String> title)
{
    return changeWindow(
        number, DesktopChange::Kind::WindowChanged,
        [&](const auto&, const auto& window) { return window.title != title; },
        [&](auto&, auto& window, auto&) { window.title = std::move(title); });
}

bool SimulatedDesktop::setWindowFailures(CGWindowID number, AccessibilityFailures failures)
{
    std::lock_guard lock(mutex_);
    pid_t owner = findWindowOwner(number);
    if (owner == 0)
        return false;
    changeRunning(
        owner, [&](SimulatedApplication& application) { application.window(number)->failures = std::move(failures); });
    return true;
}

}  // namespace simulation
