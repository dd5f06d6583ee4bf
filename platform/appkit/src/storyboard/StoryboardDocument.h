#pragma once

#include "foundation/ParseResult.h"
#include "foundation/String.h"
#include "storyboard/StoryboardScene.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace detail {

// A whole description as read; immutable once made, and shared by the
// storyboard and the controllers it made (for their segues).
struct StoryboardDocument {
    String initialController;
    std::optional<StoryboardScene> application;
    std::vector<StoryboardScene> scenes;

    const StoryboardScene* scene(const String& identifier) const;

    // The document, or a message naming the place when the text is not a
    // valid description.
    static ParseResult<std::shared_ptr<const StoryboardDocument>> parse(std::string_view json);
};

}  // namespace detail
