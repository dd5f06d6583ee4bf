#include "simulation/SimulatedDesktop.h"

#include "ApplicationRecord.h"
#include "DesktopListeners.h"
#include "SimulatedDesktopInternals.h"
#include "foundation/CFNotificationCenter.h"
#include "foundation/NSException.h"
#include "foundation/NSProcessInfo.h"
#include "simulation/DesktopDescription.h"
#include "textinput/KeyboardLayoutRegistry.h"
#include "textinput/TISInputSource.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

// The desktop itself: made from a state, put in place as the current one,
// the keyboard layouts it types with, its listeners, and the bookkeeping of
// applications and windows that every command goes through. The commands and
// reads are in SimulatedDesktopApplications.cpp, SimulatedDesktopWindows.cpp,
// SimulatedDesktopScreensAndEvents.cpp and SimulatedDesktopSystem.cpp.

namespace simulation {

namespace {

// Where fresh numbers start when a state names none: well clear of the small
// numbers tests like to write by hand.
constexpr pid_t kFirstPid = 400;

// The pid after `pid`, starting over at the first at the top of the range
// rather than overflowing.
pid_t pidAfter(pid_t pid)
{
    return pid == std::numeric_limits<pid_t>::max() ? kFirstPid : pid + 1;
}
constexpr CGWindowID kFirstWindowNumber = 1000;

CGWindowID numberAfter(CGWindowID number)
{
    return number + 1;
}

// The first of `next` and the numbers after it that isn't taken; `next`
// moves on past it.
template <class Number, class After, class Taken> Number firstFree(Number& next, After after, Taken taken)
{
    while (taken(next))
        next = after(next);
    return std::exchange(next, after(next));
}

std::mutex& currentMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<SimulatedDesktop>& currentDesktop()
{
    static auto* desktop = new std::shared_ptr<SimulatedDesktop>;
    return *desktop;
}

// Once there is a desktop, it is the system the process runs on: the process
// information reads the version of whichever desktop is current.
void answerForTheSystem()
{
    static std::once_flag once;
    std::call_once(once, [] {
        NSProcessInfo::setOperatingSystemVersionSource([] {
            auto version = SimulatedDesktop::current()->operatingSystemVersion();
            return NSOperatingSystemVersion{version.majorVersion, version.minorVersion, version.patchVersion};
        });
    });
}

}  // namespace

SimulatedDesktop::SimulatedDesktop(DesktopState state)
    : state_(std::move(state))
    , listeners_(std::make_shared<detail::DesktopListeners>())
{
    std::set<pid_t> pids;
    std::set<CGWindowID> numbers;
    int ownProcesses = 0;
    for (const auto& application : state_.applications) {
        if (application.pid != 0 && !pids.insert(application.pid).second)
            NSException::raise(NSInvalidArgumentException, "pid %d is used twice", int(application.pid));
        for (const auto& window : application.windows) {
            if (window.number != 0 && !numbers.insert(window.number).second)
                NSException::raise(NSInvalidArgumentException, "window number %u is used twice", window.number);
        }
        if (application.ownProcess)
            ++ownProcesses;
    }
    if (ownProcesses > 1)
        NSException::raise(NSInvalidArgumentException, "more than one application is the own process");

    nextPid_ = pids.empty() ? kFirstPid : std::max(kFirstPid, pidAfter(*pids.rbegin()));
    nextWindowNumber_ = numbers.empty() ? kFirstWindowNumber : std::max(kFirstWindowNumber, *numbers.rbegin() + 1);
    // The pids and numbers left open are taken from those the state doesn't
    // use, including what comes later in it.
    auto applications = std::exchange(state_.applications, {});
    workspace_.reserve(applications.size());
    running_.reserve(applications.size());
    windowOwners_.reserve(numbers.size());
    for (auto& application : applications) {
        if (application.pid == 0) {
            application.pid = firstFree(nextPid_, pidAfter, [&](pid_t pid) { return pids.contains(pid); });
            pids.insert(application.pid);
        }
        for (auto& window : application.windows) {
            if (window.number == 0) {
                window.number = firstFree(nextWindowNumber_, numberAfter,
                                          [&](CGWindowID number) { return number == 0 || numbers.contains(number); });
                numbers.insert(window.number);
            }
        }
        settleMainAndFocus(application);
        if (application.ownProcess)
            ownProcess_ = application.pid;
        workspace_.push_back(application.pid);
        putRunning(std::move(application));
    }

    if (state_.frontmostApplication == 0) {
        auto it = std::find_if(workspace_.begin(), workspace_.end(), [&](pid_t pid) {
            const auto& application = *findRunning(pid);
            return !application.terminated && !application.hidden &&
                   application.activationPolicy == ActivationPolicy::Regular;
        });
        if (it != workspace_.end())
            state_.frontmostApplication = *it;
    } else {
        const auto* frontmost = findRunning(state_.frontmostApplication);
        if (!frontmost || !detail::canBeActive(*frontmost))
            NSException::raise(NSInvalidArgumentException, "the frontmost application %d can't be active",
                               int(state_.frontmostApplication));
    }
    if (state_.frontmostApplication != 0)
        recency_.push_back(state_.frontmostApplication);

    useKeyboardLayouts(std::make_shared<textinput::KeyboardLayoutRegistry>(
        state_.keyboardLayout.value_or(std::string(textinput::InputSourceID::US))));
    keyboard_ = SimulatedKeyboard::create(*this, eventTaps_, hotKeys_);
}

SimulatedDesktop::~SimulatedDesktop()
{
    if (keyboard_)
        keyboard_->detach();
    if (keyboardLayouts_)
        keyboardLayouts_->removeSelectionChangeHandler(layoutHandler_);
}

void SimulatedDesktop::useKeyboardLayouts(std::shared_ptr<textinput::KeyboardLayoutRegistry> registry)
{
    if (keyboardLayouts_)
        keyboardLayouts_->removeSelectionChangeHandler(layoutHandler_);
    keyboardLayouts_ = std::move(registry);
    // Programs learn of a layout change from the distributed centre, whoever
    // selected it (the input menu, a text-input call, a driver command).
    layoutHandler_ = keyboardLayouts_->addSelectionChangeHandler([](const TISInputSourceRef&) {
        CFNotificationCenterPostNotification(CFNotificationCenterGetDistributedCenter(),
                                             String(kTISNotifySelectedKeyboardInputSourceChanged), Id(), Id(), false);
    });
}

std::shared_ptr<SimulatedDesktop> SimulatedDesktop::current()
{
    answerForTheSystem();
    std::lock_guard lock(currentMutex());
    auto& desktop = currentDesktop();
    if (!desktop) {
        desktop = makeDefault();
        // Made behind everyone's back: it types with the layouts the
        // text-input calls answer from anyway, rather than installing its own
        // over whatever a test put in place.
        desktop->useKeyboardLayouts(std::shared_ptr<textinput::KeyboardLayoutRegistry>(
            &textinput::KeyboardLayoutRegistry::shared(), [](textinput::KeyboardLayoutRegistry*) {}));
    }
    return desktop;
}

void SimulatedDesktop::setCurrent(std::shared_ptr<SimulatedDesktop> desktop)
{
    exchangeCurrent(std::move(desktop));
}

std::shared_ptr<SimulatedDesktop> SimulatedDesktop::exchangeCurrent(std::shared_ptr<SimulatedDesktop> desktop)
{
    answerForTheSystem();
    std::shared_ptr<SimulatedDesktop> previous;
    {
        std::lock_guard lock(currentMutex());
        textinput::KeyboardLayoutRegistry::setCurrent(desktop ? desktop->keyboardLayouts_ : nullptr);
        previous = std::exchange(currentDesktop(), std::move(desktop));
    }
    return previous;
}

std::shared_ptr<SimulatedDesktop> SimulatedDesktop::makeDefault()
{
    auto result =
        DesktopDescription::parse(DesktopDescription::embeddedDefault(), DesktopDescription::OwnProcess::Required);
    if (!result)
        NSException::raise(NSInternalInconsistencyException, "the default desktop is broken: %s",
                           result.error().c_str());
    return std::make_shared<SimulatedDesktop>(std::move(*result));
}

// --- Bookkeeping (called with the lock held) ---

const SimulatedApplication* SimulatedDesktop::findRunning(pid_t pid) const
{
    auto it = running_.find(pid);
    return it == running_.end() ? nullptr : &it->second->application();
}

pid_t SimulatedDesktop::findWindowOwner(CGWindowID number) const
{
    auto it = windowOwners_.find(number);
    return it == windowOwners_.end() ? 0 : it->second;
}

bool SimulatedDesktop::numberInUse(CGWindowID number) const
{
    return windowOwners_.contains(number);
}

CGWindowID SimulatedDesktop::freshWindowNumber()
{
    return firstFree(nextWindowNumber_, numberAfter,
                     [&](CGWindowID number) { return number == 0 || numberInUse(number); });
}

pid_t SimulatedDesktop::freshPid()
{
    return firstFree(nextPid_, pidAfter, [&](pid_t pid) { return running_.contains(pid); });
}

void SimulatedDesktop::putRunning(SimulatedApplication application)
{
    pid_t pid = application.pid;
    auto& slot = running_[pid];
    // Only opening and closing windows changes which ones an application
    // has; those commands note it themselves.
    if (!slot) {
        for (const auto& window : application.windows)
            windowOwners_[window.number] = pid;
    }
    slot = std::make_shared<const detail::ApplicationRecord>(std::move(application));
}

void SimulatedDesktop::noteActive(pid_t pid)
{
    std::erase(recency_, pid);
    recency_.insert(recency_.begin(), pid);
}

void SimulatedDesktop::settleMainAndFocus(SimulatedApplication& application)
{
    auto firstShown = [&]() -> CGWindowID {
        for (const auto& window : application.windows) {
            if (!window.minimized)
                return window.number;
        }
        return 0;
    };
    auto usable = [&](CGWindowID number) {
        const auto* window = application.window(number);
        return window && !window->minimized;
    };
    if (!usable(application.mainWindow))
        application.mainWindow = firstShown();
    if (!usable(application.focusedWindow))
        application.focusedWindow = application.mainWindow;
}

void SimulatedDesktop::deliver(const std::vector<DesktopChange>& changes)
{
    if (!changes.empty())
        listeners_->deliver(changes);
}

// --- Keyboard layouts and listeners ---

bool SimulatedDesktop::selectKeyboardLayout(std::string_view identifier)
{
    return keyboardLayouts_->selectInputSource(identifier);
}

DesktopListenerToken SimulatedDesktop::addListener(std::function<void(const DesktopChange&)> listener)
{
    auto identifier = listeners_->add(std::move(listener));
    return DesktopListenerToken(listeners_, identifier);
}

}  // namespace simulation
