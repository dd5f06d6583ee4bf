#pragma once

#include "appkit/AppKitDefines.h"
#include "appkit/NSViewToolTipOwner.h"

#include <array>
#include <functional>
#include <limits>
#include <memory>

class NSEvent;
class NSTrackingArea;
class SRRecorderControl;

// The button of a recorder that the mouse is pressing.
using SRRecorderControlButtonTag = NSUInteger;
inline constexpr SRRecorderControlButtonTag SRRecorderControlButtonTagCancel = 0;
inline constexpr SRRecorderControlButtonTag SRRecorderControlButtonTagClear = 1;
inline constexpr SRRecorderControlButtonTag SRRecorderControlButtonTagMain = 2;
inline constexpr SRRecorderControlButtonTag SRRecorderControlButtonTagNone =
    std::numeric_limits<SRRecorderControlButtonTag>::max();

namespace detail {

// The mouse on a recorder's buttons: the whole control while it is idle,
// and while it records the cancel button and, with a value, the clear
// button. It keeps the tracking areas and tool-tip rectangles over them,
// follows a press from mouse down to mouse up, redraws the pressed button
// as the pointer enters and leaves it, and hands a completed click back to
// the control, which decides what the click means.
//
// Owned by its control; main thread only.
class SRRecorderControlButtonTracker {
public:
    explicit SRRecorderControlButtonTracker(SRRecorderControl& control)
        : control_(control)
    {
    }
    SRRecorderControlButtonTracker(const SRRecorderControlButtonTracker&) = delete;
    SRRecorderControlButtonTracker& operator=(const SRRecorderControlButtonTracker&) = delete;

    // The button being pressed; none between clicks.
    SRRecorderControlButtonTag pressedButton() const { return mouseTrackingButtonTag_; }
    // The press ends without a click (the control lost the focus).
    void forgetPress() { mouseTrackingButtonTag_ = SRRecorderControlButtonTagNone; }

    // Pressed, and the pointer over it.
    bool isHighlighted(SRRecorderControlButtonTag button) const;

    // A press on one of the buttons the state shows begins tracking it;
    // false when the press is on none of them.
    bool mouseDown(NSEvent& event);
    // Ends the press. Released over the pressed button in the key window,
    // the button is clicked (`click` with its tag) and then redrawn; false
    // when no press was under way.
    bool mouseUp(NSEvent& event, const std::function<void(SRRecorderControlButtonTag)>& click);
    // The pointer entered or left a tracking area: the pressed button looks
    // pressed only while the pointer is over it.
    void mouseCrossed(NSEvent& event);

    // The areas for the state now: the whole control, and the buttons
    // shown while recording with their tool tips.
    void updateTrackingAreas();
    // Which button a tool tip of the control belongs to; none for others.
    SRRecorderControlButtonTag buttonForToolTip(NSToolTipTag tag) const;

    // Where a button takes clicks, in the control's coordinates: the
    // bounds for the main button, the style's guide for the others (zero
    // without one).
    NSRect areaOf(SRRecorderControlButtonTag button) const;

private:
    // The tag of a tool tip not shown.
    static constexpr NSToolTipTag kNoToolTip = std::numeric_limits<NSToolTipTag>::max();

    NSPoint pointerLocation() const;
    bool contains(SRRecorderControlButtonTag button, NSPoint point) const;
    void redisplay(SRRecorderControlButtonTag button);
    void addButtonArea(NSRect rect, SRRecorderControlButtonTag button);

    SRRecorderControl& control_;
    // Indexed by the button's tag: cancel, clear, main.
    std::array<std::shared_ptr<NSTrackingArea>, 3> trackingAreas_;
    // Only the cancel and clear buttons have tool tips.
    std::array<NSToolTipTag, 2> toolTipTags_{kNoToolTip, kNoToolTip};
    SRRecorderControlButtonTag mouseTrackingButtonTag_ = SRRecorderControlButtonTagNone;
};

}  // namespace detail
