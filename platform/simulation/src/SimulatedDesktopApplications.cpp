#include "simulation/SimulatedDesktop.h"

#include "ApplicationRecord.h"
#include "SimulatedDesktopInternals.h"

#include <utility>

namespace simulation {

namespace {

// What a new launch of an application starts with: an installed bundle's
// windows are the ones a launch opens; a process's windows are its own.
SimulatedApplication bundleOf(const SimulatedApplication& application)
{
    SimulatedApplication bundle = application;
    bundle.pid = 0;
    bundle.hidden = false;
    bundle.terminated = false;
    bundle.ownProcess = false;
    if (application.pid != 0)
        bundle.windows.clear();
    bundle.mainWindow = 0;
    bundle.focusedWindow = 0;
    return bundle;
}

}  // namespace

const SimulatedApplication* SimulatedDesktop::findBundle(const String& key, bool byPath) const
{
    auto matches = [&](const SimulatedApplication& application) {
        const auto& field = byPath ? application.bundlePath : application.bundleIdentifier;
        return field && *field == key;
    };
    // Installed bundles first: they say which windows a launch opens.
    for (const auto& application : state_.installedApplications) {
        if (matches(application))
            return &application;
    }
    for (pid_t pid : workspace_) {
        if (const auto* application = findRunning(pid); matches(*application))
            return application;
    }
    for (const auto& record : quit_) {
        if (matches(record->application()))
            return &record->application();
    }
    return nullptr;
}

pid_t SimulatedDesktop::findRunningInstance(const String& bundleIdentifier) const
{
    for (pid_t pid : workspace_) {
        const auto& application = *findRunning(pid);
        if (!application.terminated && application.bundleIdentifier == bundleIdentifier)
            return pid;
    }
    return 0;
}

std::vector<SimulatedDesktop::Application> SimulatedDesktop::runningApplications() const
{
    std::lock_guard lock(mutex_);
    std::vector<Application> result;
    result.reserve(workspace_.size());
    for (pid_t pid : workspace_)
        result.push_back(detail::ApplicationRecord::shareApplication(running_.at(pid)));
    return result;
}

SimulatedDesktop::Application SimulatedDesktop::application(pid_t pid) const
{
    std::lock_guard lock(mutex_);
    if (auto it = running_.find(pid); it != running_.end())
        return detail::ApplicationRecord::shareApplication(it->second);
    // The latest process of that pid, should one ever be reused.
    if (auto it = lastQuit_.find(pid); it != lastQuit_.end())
        return detail::ApplicationRecord::shareApplication(it->second);
    return nullptr;
}

std::vector<SimulatedDesktop::Application> SimulatedDesktop::runningApplications(const String& bundleIdentifier) const
{
    std::lock_guard lock(mutex_);
    std::vector<Application> result;
    for (pid_t pid : workspace_) {
        const auto& record = running_.at(pid);
        const auto& application = record->application();
        if (!application.terminated && application.bundleIdentifier == bundleIdentifier)
            result.push_back(detail::ApplicationRecord::shareApplication(record));
    }
    return result;
}

bool SimulatedDesktop::isRunning(pid_t pid) const
{
    std::lock_guard lock(mutex_);
    const auto* application = findRunning(pid);
    return application && !application->terminated;
}

pid_t SimulatedDesktop::frontmostApplication() const
{
    std::lock_guard lock(mutex_);
    return state_.frontmostApplication;
}

pid_t SimulatedDesktop::ownProcess() const
{
    std::lock_guard lock(mutex_);
    return ownProcess_;
}

std::optional<String> SimulatedDesktop::bundlePathForIdentifier(const String& bundleIdentifier) const
{
    std::lock_guard lock(mutex_);
    const auto* bundle = findBundle(bundleIdentifier, false);
    if (!bundle)
        return std::nullopt;
    return bundle->bundlePath;
}

bool SimulatedDesktop::activateLocked(pid_t target, ActivationRecord request, std::vector<DesktopChange>& changes)
{
    request.target = target;
    const auto* application = findRunning(target);
    request.honoured = application && detail::canBeActive(*application);
    activations_.push_back(request);
    if (!request.honoured)
        return false;
    if (application->hidden) {
        changeRunning(target, [](SimulatedApplication& shown) { shown.hidden = false; });
        changes.push_back({.kind = DesktopChange::Kind::ApplicationUnhidden, .pid = target});
    }
    pid_t previous = state_.frontmostApplication;
    if (previous != target) {
        state_.frontmostApplication = target;
        changes.push_back(
            {.kind = DesktopChange::Kind::FrontmostApplicationChanged, .pid = target, .previousPid = previous});
    }
    noteActive(target);
    return true;
}

bool SimulatedDesktop::activate(pid_t target, ActivationRecord request)
{
    std::vector<DesktopChange> changes;
    bool honoured;
    {
        std::lock_guard lock(mutex_);
        honoured = activateLocked(target, std::move(request), changes);
    }
    deliver(changes);
    return honoured;
}

std::vector<ActivationRecord> SimulatedDesktop::activations() const
{
    std::lock_guard lock(mutex_);
    return activations_;
}

std::optional<pid_t> SimulatedDesktop::launchLocked(const SimulatedApplication& bundle, const LaunchOptions& options,
                                                    std::vector<DesktopChange>& changes)
{
    SimulatedApplication process = bundleOf(bundle);
    process.pid = freshPid();
    // Numbers of the windows a bundle opens are reassigned: each launch opens
    // new windows.
    for (auto& window : process.windows)
        window.number = freshWindowNumber();
    settleMainAndFocus(process);
    pid_t pid = process.pid;
    workspace_.push_back(pid);
    putRunning(std::move(process));
    changes.push_back({.kind = DesktopChange::Kind::ApplicationLaunched, .pid = pid});
    if (options.activates)
        activateLocked(pid, ActivationRecord{.requester = options.requester, .via = "launch"}, changes);
    return pid;
}

std::optional<pid_t> SimulatedDesktop::launchIdentifierLocked(const String& bundleIdentifier,
                                                              const LaunchOptions& options,
                                                              std::vector<DesktopChange>& changes)
{
    if (!options.newInstance) {
        if (pid_t pid = findRunningInstance(bundleIdentifier)) {
            if (options.activates)
                activateLocked(pid, ActivationRecord{.requester = options.requester, .via = "launch"}, changes);
            return pid;
        }
    }
    const auto* bundle = findBundle(bundleIdentifier, false);
    if (!bundle)
        return std::nullopt;
    return launchLocked(*bundle, options, changes);
}

std::optional<pid_t> SimulatedDesktop::launchApplication(const String& bundleIdentifier, LaunchOptions options)
{
    std::vector<DesktopChange> changes;
    std::optional<pid_t> pid;
    {
        std::lock_guard lock(mutex_);
        pid = launchIdentifierLocked(bundleIdentifier, options, changes);
    }
    deliver(changes);
    return pid;
}

std::optional<pid_t> SimulatedDesktop::launchApplicationAtPath(const String& bundlePath, LaunchOptions options)
{
    std::vector<DesktopChange> changes;
    std::optional<pid_t> pid;
    {
        std::lock_guard lock(mutex_);
        const auto* bundle = findBundle(bundlePath, true);
        if (!bundle)
            return std::nullopt;
        if (bundle->bundleIdentifier) {
            pid = launchIdentifierLocked(*bundle->bundleIdentifier, options, changes);
        } else {
            // A bundle without an identifier can only be told apart by its
            // path, so it always starts a new process.
            pid = launchLocked(*bundle, options, changes);
        }
    }
    deliver(changes);
    return pid;
}

bool SimulatedDesktop::quitApplication(pid_t pid)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        auto it = running_.find(pid);
        if (pid == 0 || it == running_.end())
            return false;
        SimulatedApplication process = it->second->application();
        running_.erase(it);
        std::erase(workspace_, pid);
        for (const auto& window : process.windows)
            windowOwners_.erase(window.number);
        if (ownProcess_ == pid)
            ownProcess_ = 0;
        process.terminated = true;
        process.windows.clear();
        process.mainWindow = 0;
        process.focusedWindow = 0;
        auto gone = std::make_shared<const detail::ApplicationRecord>(std::move(process));
        quit_.push_back(gone);
        lastQuit_[pid] = std::move(gone);
        std::erase(recency_, pid);
        changes.push_back({.kind = DesktopChange::Kind::ApplicationTerminated, .pid = pid});
        if (state_.frontmostApplication == pid)
            handActivationOn(pid, changes);
    }
    deliver(changes);
    return true;
}

void SimulatedDesktop::addRunningLocked(SimulatedApplication application, std::vector<DesktopChange>& changes)
{
    application.terminated = false;
    application.ownProcess = false;
    for (auto& window : application.windows) {
        if (window.number == 0 || numberInUse(window.number))
            window.number = freshWindowNumber();
    }
    settleMainAndFocus(application);
    pid_t pid = application.pid;
    // A pid comes round again: the process that had it before is gone.
    if (lastQuit_.erase(pid) != 0)
        std::erase_if(quit_, [pid](const Record& gone) { return gone->application().pid == pid; });
    workspace_.push_back(pid);
    putRunning(std::move(application));
    changes.push_back({.kind = DesktopChange::Kind::ApplicationLaunched, .pid = pid});
}

bool SimulatedDesktop::addRunningApplication(SimulatedApplication application)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        if (application.pid == 0 || findRunning(application.pid))
            return false;
        addRunningLocked(std::move(application), changes);
    }
    deliver(changes);
    return true;
}

std::optional<pid_t> SimulatedDesktop::addRunningApplicationUnderFreePid(SimulatedApplication application)
{
    std::vector<DesktopChange> changes;
    pid_t pid = application.pid;
    {
        std::lock_guard lock(mutex_);
        if (pid == 0)
            return std::nullopt;
        if (findRunning(pid))
            application.pid = pid = freshPid();
        addRunningLocked(std::move(application), changes);
    }
    deliver(changes);
    return pid;
}

bool SimulatedDesktop::setOwnProcessIdentity(std::optional<String> bundleIdentifier,
                                             std::optional<String> localizedName, std::optional<String> bundlePath,
                                             ActivationPolicy policy)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        pid_t own = ownProcess_;
        if (own == 0)
            return false;
        bool policyChanged = findRunning(own)->activationPolicy != policy;
        changeRunning(own, [&](SimulatedApplication& application) {
            application.bundleIdentifier = std::move(bundleIdentifier);
            application.localizedName = std::move(localizedName);
            application.bundlePath = std::move(bundlePath);
            application.activationPolicy = policy;
        });
        if (policyChanged)
            changes.push_back({.kind = DesktopChange::Kind::ActivationPolicyChanged, .pid = own});
        if (!detail::canBeActive(*findRunning(own)) && state_.frontmostApplication == own)
            handActivationOn(own, changes);
    }
    deliver(changes);
    return true;
}

void SimulatedDesktop::handActivationOn(pid_t leaving, std::vector<DesktopChange>& changes)
{
    // The most recently active application that can take it over, as the
    // system picks one when the active application goes away.
    pid_t next = 0;
    for (pid_t candidate : recency_) {
        const auto* application = findRunning(candidate);
        if (candidate != leaving && application && detail::canBeActive(*application) && !application->hidden) {
            next = candidate;
            break;
        }
    }
    state_.frontmostApplication = next;
    if (next != 0)
        noteActive(next);
    changes.push_back({.kind = DesktopChange::Kind::FrontmostApplicationChanged, .pid = next, .previousPid = leaving});
}

bool SimulatedDesktop::setHidden(pid_t pid, bool hidden)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        const auto* application = findRunning(pid);
        if (!application || application->terminated)
            return false;
        if (application->hidden == hidden)
            return true;
        changeRunning(pid, [&](SimulatedApplication& changed) { changed.hidden = hidden; });
        changes.push_back(
            {.kind = hidden ? DesktopChange::Kind::ApplicationHidden : DesktopChange::Kind::ApplicationUnhidden,
             .pid = pid});
        // Hiding the active application hands activation to the one that was
        // active before it, as the system does.
        if (hidden && state_.frontmostApplication == pid)
            handActivationOn(pid, changes);
    }
    deliver(changes);
    return true;
}

bool SimulatedDesktop::setActivationPolicy(pid_t pid, ActivationPolicy policy)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        const auto* application = findRunning(pid);
        if (!application)
            return false;
        if (application->activationPolicy == policy)
            return true;
        changeRunning(pid, [&](SimulatedApplication& changed) { changed.activationPolicy = policy; });
        changes.push_back({.kind = DesktopChange::Kind::ActivationPolicyChanged, .pid = pid});
    }
    deliver(changes);
    return true;
}

bool SimulatedDesktop::setOwnProcess(pid_t pid)
{
    std::vector<DesktopChange> changes;
    {
        std::lock_guard lock(mutex_);
        const auto* application = findRunning(pid);
        if (!application)
            return false;
        if (application->ownProcess)
            return true;
        if (ownProcess_ != 0)
            changeRunning(ownProcess_, [](SimulatedApplication& other) { other.ownProcess = false; });
        changeRunning(pid, [](SimulatedApplication& own) { own.ownProcess = true; });
        ownProcess_ = pid;
        changes.push_back({.kind = DesktopChange::Kind::OwnProcessChanged, .pid = pid});
    }
    deliver(changes);
    return true;
}

bool SimulatedDesktop::setApplicationFailures(pid_t pid, AccessibilityFailures failures)
{
    std::lock_guard lock(mutex_);
    if (!findRunning(pid))
        return false;
    changeRunning(pid, [&](SimulatedApplication& application) { application.failures = std::move(failures); });
    return true;
}

}  // namespace simulation
