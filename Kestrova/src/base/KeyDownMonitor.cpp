#include "Kestrova/base/KeyDownMonitor.h"

#include "appkit/NSEvent.h"

#include <memory>
#include <utility>

Id installKeyDownMonitor(std::function<bool(const NSEvent&)> handles)
{
    return NSEvent::addLocalMonitorForEventsMatchingMask(
        NSEventMaskKeyDown,
        [handles = std::move(handles)](const std::shared_ptr<NSEvent>& event) -> std::shared_ptr<NSEvent> {
            if (event && handles(*event))
                return nullptr;
            return event;
        });
}
