#pragma once

#include "foundation/String.h"

#include <memory>

namespace detail {

struct StoryboardObject;

// A controller given in place, or by the identifier of another scene. Its
// users include StoryboardObject.h, which completes the object it may hold.
struct StoryboardReference {
    String scene;
    std::unique_ptr<StoryboardObject> object;
};

}  // namespace detail
