#pragma once

#include "foundation/Selector.h"
#include "foundation/String.h"

namespace detail {

// What a control or menu item sends, and to whom.
struct StoryboardAction {
    Selector selector;
    // Empty: the first responder.
    String target;
};

}  // namespace detail
