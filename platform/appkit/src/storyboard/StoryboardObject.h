#pragma once

#include "appkit/AppKitDefines.h"
#include "foundation/ClassDescriptor.h"
#include "foundation/Id.h"
#include "foundation/String.h"
#include "storyboard/StoryboardAction.h"
#include "storyboard/StoryboardBinding.h"
#include "storyboard/StoryboardConstraint.h"
#include "storyboard/StoryboardReference.h"
#include "storyboard/StoryboardSegueTemplate.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace detail {

// One object of a description, checked: its class is registered, its keys
// are settable and its references resolve.
struct StoryboardObject {
    // Where it is in the description, for messages.
    std::string path;
    String id;
    String className;
    const ClassDescriptor* cls = nullptr;
    bool separator = false;

    std::vector<std::pair<String, Id>> properties;
    std::vector<std::pair<String, String>> outlets;
    std::optional<StoryboardAction> action;
    std::vector<StoryboardBinding> bindings;

    std::optional<NSRect> frame;
    std::optional<NSUInteger> autoresizingMask;
    std::vector<std::unique_ptr<StoryboardObject>> subviews;
    std::vector<StoryboardConstraint> constraints;
    // A scroll view's document.
    std::unique_ptr<StoryboardObject> documentView;
    std::optional<NSUInteger> styleMask;
    String delegate;
    std::vector<std::unique_ptr<StoryboardObject>> items;
    std::optional<String> keyEquivalent;
    std::optional<NSUInteger> keyEquivalentModifierMask;
    std::unique_ptr<StoryboardObject> submenu;
    std::unique_ptr<StoryboardObject> view;
    std::unique_ptr<StoryboardObject> window;
    std::optional<StoryboardReference> contentViewController;
    std::vector<StoryboardReference> children;
    std::vector<StoryboardSegueTemplate> segues;
};

}  // namespace detail
