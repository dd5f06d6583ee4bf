#include "simulation/SimulatedDesktop.h"

#include <algorithm>
#include <utility>

namespace simulation {

// --- Accessibility trust ---

bool SimulatedDesktop::isTrusted() const
{
    std::lock_guard lock(mutex_);
    return state_.trusted;
}

void SimulatedDesktop::setTrusted(bool trusted)
{
    {
        std::lock_guard lock(mutex_);
        if (state_.trusted == trusted)
            return;
        state_.trusted = trusted;
    }
    deliver({{.kind = DesktopChange::Kind::TrustChanged}});
}

void SimulatedDesktop::promptForTrust(std::optional<pid_t> process)
{
    {
        std::lock_guard lock(mutex_);
        trustPrompts_.push_back({.process = process});
    }
    deliver({{.kind = DesktopChange::Kind::TrustPrompted, .pid = process.value_or(0)}});
}

std::vector<TrustPrompt> SimulatedDesktop::trustPrompts() const
{
    std::lock_guard lock(mutex_);
    return trustPrompts_;
}

// --- Login items ---

std::vector<LoginItem> SimulatedDesktop::loginItems() const
{
    std::lock_guard lock(mutex_);
    return state_.loginItems;
}

std::optional<LoginItem> SimulatedDesktop::loginItem(const String& bundleIdentifier) const
{
    std::lock_guard lock(mutex_);
    for (const auto& item : state_.loginItems) {
        if (item.bundleIdentifier == bundleIdentifier)
            return item;
    }
    return std::nullopt;
}

bool SimulatedDesktop::setLoginItemEnabled(const String& bundleIdentifier, bool enabled)
{
    std::vector<DesktopChange> changes;
    bool accepted = false;
    {
        std::lock_guard lock(mutex_);
        for (auto& item : state_.loginItems) {
            if (item.bundleIdentifier == bundleIdentifier && !item.refuses) {
                accepted = true;
                if (item.enabled != enabled) {
                    item.enabled = enabled;
                    changes.push_back({.kind = DesktopChange::Kind::LoginItemChanged});
                }
                break;
            }
        }
        loginItemHistory_.push_back({.bundleIdentifier = bundleIdentifier, .enabled = enabled, .accepted = accepted});
    }
    deliver(changes);
    return accepted;
}

std::vector<LoginItemChange> SimulatedDesktop::loginItemHistory() const
{
    std::lock_guard lock(mutex_);
    return loginItemHistory_;
}

std::vector<pid_t> SimulatedDesktop::logIn()
{
    std::vector<DesktopChange> changes;
    std::vector<pid_t> launched;
    {
        std::lock_guard lock(mutex_);
        for (const auto& item : std::vector<LoginItem>(state_.loginItems)) {
            if (!item.enabled)
                continue;
            if (findRunningInstance(item.bundleIdentifier) != 0)
                continue;
            if (auto pid = launchIdentifierLocked(item.bundleIdentifier, LaunchOptions{.activates = false}, changes))
                launched.push_back(*pid);
        }
    }
    deliver(changes);
    return launched;
}

// --- System ---

OperatingSystemVersion SimulatedDesktop::operatingSystemVersion() const
{
    std::lock_guard lock(mutex_);
    return state_.operatingSystemVersion;
}

void SimulatedDesktop::setOperatingSystemVersion(OperatingSystemVersion version)
{
    {
        std::lock_guard lock(mutex_);
        if (state_.operatingSystemVersion == version)
            return;
        state_.operatingSystemVersion = version;
    }
    deliver({{.kind = DesktopChange::Kind::OperatingSystemVersionChanged}});
}

Appearance SimulatedDesktop::appearance() const
{
    std::lock_guard lock(mutex_);
    return state_.appearance;
}

void SimulatedDesktop::setAppearance(Appearance appearance)
{
    {
        std::lock_guard lock(mutex_);
        if (state_.appearance == appearance)
            return;
        state_.appearance = appearance;
    }
    deliver({{.kind = DesktopChange::Kind::AppearanceChanged}});
}

bool SimulatedDesktop::increaseContrast() const
{
    std::lock_guard lock(mutex_);
    return state_.increaseContrast;
}

void SimulatedDesktop::setIncreaseContrast(bool increaseContrast)
{
    {
        std::lock_guard lock(mutex_);
        if (state_.increaseContrast == increaseContrast)
            return;
        state_.increaseContrast = increaseContrast;
    }
    deliver({{.kind = DesktopChange::Kind::AccessibilityDisplayOptionsChanged}});
}

ControlTint SimulatedDesktop::controlTint() const
{
    std::lock_guard lock(mutex_);
    return state_.controlTint;
}

void SimulatedDesktop::setControlTint(ControlTint tint)
{
    {
        std::lock_guard lock(mutex_);
        if (state_.controlTint == tint)
            return;
        state_.controlTint = tint;
    }
    deliver({{.kind = DesktopChange::Kind::ControlTintChanged}});
}

std::optional<String> SimulatedDesktop::homeDirectory() const
{
    std::lock_guard lock(mutex_);
    return state_.homeDirectory;
}

// --- What programs did without the desktop's state changing ---

void SimulatedDesktop::record(ProgramRecord record)
{
    std::lock_guard lock(mutex_);
    programRecords_.push_back(std::move(record));
}

std::vector<ProgramRecord> SimulatedDesktop::programRecords() const
{
    std::lock_guard lock(mutex_);
    return programRecords_;
}

std::size_t SimulatedDesktop::countProgramRecords(ProgramRecord::Kind kind) const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(programRecords_.begin(), programRecords_.end(),
                                                  [kind](const ProgramRecord& entry) { return entry.kind == kind; }));
}

}  // namespace simulation
