#pragma once

#include "foundation/String.h"
#include "storyboard/StoryboardObject.h"

#include <memory>
#include <utility>
#include <vector>

namespace detail {

// One scene of a description: a controller with the objects beside it, or
// the application scene.
struct StoryboardScene {
    String identifier;
    // Empty for the application scene.
    std::unique_ptr<StoryboardObject> controller;
    std::vector<std::unique_ptr<StoryboardObject>> objects;
    // The application scene's connections of the application object.
    std::vector<std::pair<String, String>> applicationOutlets;
};

}  // namespace detail
