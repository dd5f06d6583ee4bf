#pragma once

#include <memory>

class NSViewController;

// What the windows list needs of the stack of controllers it was pushed
// onto: to be taken off it again, back to the list below. The switcher's
// NavigationController adopts it; the windows list finds it as its parent.
class NavigationStack {
public:
    virtual ~NavigationStack() = default;

    // Leaves `controller` for the child below it.
    virtual void pop(const std::shared_ptr<NSViewController>& controller) = 0;
};
