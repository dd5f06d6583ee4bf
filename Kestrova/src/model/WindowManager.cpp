#include "Kestrova/model/WindowManager.h"

#include "appkit/NSRunningApplication.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

// A window with its number as read for this refresh: the numbers can't
// change while the main thread merges, so each is read once rather than at
// every comparison.
struct NumberedWindow {
    std::shared_ptr<A11yElement> element;
    CGWindowID number = 0;
};

std::vector<NumberedWindow> numbered(const WindowManager::Windows& windows)
{
    std::vector<NumberedWindow> result;
    result.reserve(windows.size());
    for (const auto& window : windows)
        result.push_back({window, window->windowNumber()});
    return result;
}

// Accessibility elements told apart as A11yElement::isSameWindow does when a
// number is missing: by what they name, a missing element only matching
// another.
struct ElementHash {
    std::size_t operator()(const AXUIElementRef& element) const { return element ? element->hash() : 0; }
};
struct ElementEqual {
    bool operator()(const AXUIElementRef& a, const AXUIElementRef& b) const
    {
        return a && b ? a->isEqual(Id(b)) : a == b;
    }
};
using Elements = std::unordered_set<AXUIElementRef, ElementHash, ElementEqual>;

// Windows gathered for a merge, so that whether one of them is the same
// window as another (A11yElement::isSameWindow) is told without comparing it
// with each: windows of an application run to thousands.
class WindowSet {
public:
    explicit WindowSet(const std::vector<NumberedWindow>& windows)
    {
        for (const auto& window : windows)
            add(window);
    }

    void add(const NumberedWindow& window)
    {
        const auto& element = window.element->axuiElement();
        if (window.number != 0)
            numbers_.insert(window.number);
        else
            unnumbered_.insert(element);
        elements_.insert(element);
    }

    // The numbers decide when both windows have one; the elements otherwise.
    bool contains(const NumberedWindow& window) const
    {
        const auto& element = window.element->axuiElement();
        if (window.number == 0)
            return elements_.contains(element);
        return numbers_.contains(window.number) || unnumbered_.contains(element);
    }

private:
    std::unordered_set<CGWindowID> numbers_;
    // The elements of the windows without a number, and of all.
    Elements unnumbered_;
    Elements elements_;
};

}  // namespace

WindowManager& WindowManager::shared()
{
    static auto* manager = new WindowManager;
    return *manager;
}

void WindowManager::resetSharedForTesting()
{
    shared().windowsByPid_.clear();
}

const WindowManager::Windows& WindowManager::windows(pid_t pid) const
{
    static const auto* none = new Windows;
    auto it = windowsByPid_.find(pid);
    return it == windowsByPid_.end() ? *none : it->second;
}

void WindowManager::refreshWindows(const NSRunningApplication& application, const A11yElement& element)
{
    pid_t pid = application.processIdentifier();
    auto current = numbered(titledWindows(element));
    auto saved = numbered(windows(pid));

    // The saved windows that still exist, in the user's order and as the
    // very objects saved; then the windows that are new, in the
    // interface's order.
    std::vector<NumberedWindow> merged;
    merged.reserve(current.size());
    const WindowSet existing(current);
    for (auto& window : saved) {
        if (existing.contains(window))
            merged.push_back(std::move(window));
    }
    WindowSet listed(merged);
    for (auto& window : current) {
        if (!listed.contains(window)) {
            listed.add(window);
            merged.push_back(std::move(window));
        }
    }

    Windows result;
    result.reserve(merged.size());
    for (auto& window : merged)
        result.push_back(std::move(window.element));
    windowsByPid_[pid] = std::move(result);
}

void WindowManager::pruneWindows(const std::vector<RunningApp>& keeping)
{
    std::set<pid_t> listed;
    for (const auto& app : keeping) {
        if (app.runningApplication)
            listed.insert(app.runningApplication->processIdentifier());
    }
    std::erase_if(windowsByPid_, [&](const auto& entry) { return !listed.contains(entry.first); });
}

void WindowManager::moveWindow(const NSIndexPath& from, const NSIndexPath& to, const NSRunningApplication& application)
{
    auto it = windowsByPid_.find(application.processIdentifier());
    if (it == windowsByPid_.end())
        return;
    Windows& list = it->second;
    const auto count = static_cast<long>(list.size());
    // The drag always starts on a row of this list and ends in one of its
    // gaps; anything else is refused rather than taken as an order.
    if (from.item() < 0 || from.item() >= count || to.item() < 0 || to.item() > count)
        return;
    // Removing the dragged row shifts the rows below it up by one.
    long destination = to.item() > from.item() ? to.item() - 1 : to.item();
    auto window = std::move(list[static_cast<std::size_t>(from.item())]);
    list.erase(list.begin() + from.item());
    list.insert(list.begin() + destination, std::move(window));
}
