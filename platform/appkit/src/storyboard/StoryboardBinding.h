#pragma once

#include "foundation/Id.h"
#include "foundation/String.h"

namespace detail {

// A binding of an object's key to a key path of another object of the
// scene, with its options.
struct StoryboardBinding {
    String binding;
    String to;
    String keyPath;
    Dictionary options;
};

}  // namespace detail
