#pragma once

#include "appkit/AppKitDefines.h"
#include "foundation/String.h"

#include <string>

namespace detail {

// A constraint between two items of the scene (or one item and a constant),
// by the items' identifiers.
struct StoryboardConstraint {
    std::string path;
    String firstItem;
    NSInteger firstAttribute = 0;
    NSInteger relation = 0;
    // Empty for a size against a constant.
    String secondItem;
    NSInteger secondAttribute = 0;
    double multiplier = 1;
    double constant = 0;
    float priority = 1000;
    String identifier;
};

}  // namespace detail
