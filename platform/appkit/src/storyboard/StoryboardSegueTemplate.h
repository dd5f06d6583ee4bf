#pragma once

#include "foundation/String.h"

namespace detail {

// A segue a controller can perform: its identifier, the class that performs
// it and the scene it leads to.
struct StoryboardSegueTemplate {
    String identifier;
    String className;
    String destination;
};

}  // namespace detail
