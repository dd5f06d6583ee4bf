#pragma once

#include "foundation/ClassDescriptor.h"
#include "foundation/ParseResult.h"
#include "foundation/String.h"
#include "storyboard/StoryboardScene.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace detail {

// A nib as read: its top-level objects, made afresh for each owner, and the
// owner's outlets into them. The owner's class is named, so that the
// outlets can be checked as a scene's are, and a loading owner must be of
// it.
struct NibDocument {
    String ownerClass;
    const ClassDescriptor* ownerCls = nullptr;
    std::vector<std::pair<String, String>> ownerOutlets;
    StoryboardScene scene;

    static ParseResult<std::shared_ptr<const NibDocument>> parse(std::string_view json);
};

}  // namespace detail
