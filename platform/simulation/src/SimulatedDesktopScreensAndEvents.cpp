#include "simulation/SimulatedDesktop.h"

#include <algorithm>
#include <utility>

namespace simulation {

std::vector<Screen> SimulatedDesktop::screens() const
{
    std::lock_guard lock(mutex_);
    return state_.screens;
}

void SimulatedDesktop::setScreens(std::vector<Screen> screens)
{
    {
        std::lock_guard lock(mutex_);
        state_.screens = std::move(screens);
    }
    deliver({{.kind = DesktopChange::Kind::ScreensChanged}});
}

CGPoint SimulatedDesktop::pointerLocation() const
{
    std::lock_guard lock(mutex_);
    return state_.pointer;
}

bool SimulatedDesktop::pointerAssociated() const
{
    std::lock_guard lock(mutex_);
    return pointerAssociated_;
}

void SimulatedDesktop::warpPointer(CGPoint location)
{
    {
        std::lock_guard lock(mutex_);
        state_.pointer = location;
        pointerLog_.push_back({.kind = PointerLogEntry::Kind::Warp, .location = location});
    }
    deliver({{.kind = DesktopChange::Kind::PointerWarped}});
}

void SimulatedDesktop::setPointerAssociated(bool associated)
{
    std::lock_guard lock(mutex_);
    pointerAssociated_ = associated;
    pointerLog_.push_back(
        {.kind = PointerLogEntry::Kind::Associate, .location = state_.pointer, .associated = associated});
}

void SimulatedDesktop::postEvent(PostedEvent event)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        postedEvents_.push_back(event);
        changes.push_back({.kind = DesktopChange::Kind::EventPosted});
        if (event.mouse) {
            state_.pointer = event.location;
            pointerLog_.push_back({.kind = PointerLogEntry::Kind::Post, .location = event.location, .event = event});
        }
        if (event.mouse && event.pressesButton) {
            if (auto hit = windowAtPointLocked(event.location)) {
                if (state_.frontmostApplication != hit->first)
                    activateLocked(hit->first, ActivationRecord{.via = "click"}, changes);
                const auto* application = findRunning(hit->first);
                if (application->windows.front().number != hit->second || application->mainWindow != hit->second)
                    raiseLocked(hit->first, hit->second, changes);
            }
        }
    }
    deliver(changes);
}

bool SimulatedDesktop::refusesEventType(std::uint32_t type) const
{
    std::lock_guard lock(mutex_);
    return std::find(state_.refusedEventTypes.begin(), state_.refusedEventTypes.end(), type) !=
           state_.refusedEventTypes.end();
}

void SimulatedDesktop::setRefusedEventTypes(std::vector<std::uint32_t> types)
{
    std::lock_guard lock(mutex_);
    state_.refusedEventTypes = std::move(types);
}

std::vector<PostedEvent> SimulatedDesktop::postedEvents() const
{
    std::lock_guard lock(mutex_);
    return postedEvents_;
}

std::vector<PointerLogEntry> SimulatedDesktop::pointerLog() const
{
    std::lock_guard lock(mutex_);
    return pointerLog_;
}

}  // namespace simulation
