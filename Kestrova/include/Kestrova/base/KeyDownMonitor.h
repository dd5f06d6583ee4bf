#pragma once

#include "foundation/Id.h"

#include <functional>

class NSEvent;

// A local monitor of the program's key-down events that swallows the ones
// `handles` says it took and passes the others on. Answers what
// removeMonitor takes.
Id installKeyDownMonitor(std::function<bool(const NSEvent&)> handles);
