#include "shortcut-library/SRRecorderControlButtonTracker.h"

#include "SRRecorderControlGeometry.h"
#include "appkit/NSEvent.h"
#include "appkit/NSLayoutGuide.h"
#include "appkit/NSTrackingArea.h"
#include "appkit/NSWindow.h"
#include "shortcut-library/SRRecorderControl.h"

#include <utility>

namespace detail {

namespace {

// Entering and leaving, while the control is first responder, also while
// the button is held.
constexpr NSTrackingAreaOptions kButtonTrackingOptions =
    NSTrackingMouseEnteredAndExited | NSTrackingActiveWhenFirstResponder | NSTrackingEnabledDuringMouseDrag;
static_assert(kButtonTrackingOptions == 0x411);

// The tags index the tracker's arrays.
static_assert(SRRecorderControlButtonTagCancel == 0 && SRRecorderControlButtonTagClear == 1 &&
              SRRecorderControlButtonTagMain == 2);
constexpr SRRecorderControlButtonTag kToolTipButtons[] = {SRRecorderControlButtonTagCancel,
                                                          SRRecorderControlButtonTagClear};

// The platform's point-in-rectangle test: the top edge of a flipped
// rectangle (the bottom one of an unflipped) belongs to it, the far edges
// don't.
bool mouseInRect(NSPoint point, NSRect rect, bool flipped)
{
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return false;
    bool inX = point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width;
    bool inY = flipped ? point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height
                       : point.y > rect.origin.y && point.y <= rect.origin.y + rect.size.height;
    return inX && inY;
}

}  // namespace

NSRect SRRecorderControlButtonTracker::areaOf(SRRecorderControlButtonTag button) const
{
    if (button == SRRecorderControlButtonTagMain)
        return control_.bounds();
    const auto& style = control_.style_;
    if (!style || (button != SRRecorderControlButtonTagCancel && button != SRRecorderControlButtonTagClear))
        return NSZeroRect;
    bool cancel = button == SRRecorderControlButtonTagCancel;
    // The layout guide spans the control's height, so a click need not hit
    // the button's image; a style without one has the image's place.
    if (auto guide = cancel ? style->cancelButtonLayoutGuide() : style->clearButtonLayoutGuide())
        return guide->frame();
    return recorder::frameOf(cancel ? style->cancelButtonDrawingGuide() : style->clearButtonDrawingGuide(), NSZeroRect);
}

NSPoint SRRecorderControlButtonTracker::pointerLocation() const
{
    auto window = control_.window();
    if (!window)
        return NSMakePoint(-1, -1);
    return control_.convertPointFromView(window->mouseLocationOutsideOfEventStream(), nullptr);
}

bool SRRecorderControlButtonTracker::contains(SRRecorderControlButtonTag button, NSPoint point) const
{
    return mouseInRect(point, areaOf(button), control_.isFlipped());
}

bool SRRecorderControlButtonTracker::isHighlighted(SRRecorderControlButtonTag button) const
{
    return mouseTrackingButtonTag_ == button && control_.window() && contains(button, pointerLocation());
}

// Only the part of the control that shows the button is drawn again.
void SRRecorderControlButtonTracker::redisplay(SRRecorderControlButtonTag button)
{
    std::shared_ptr<NSLayoutGuide> guide;
    if (const auto& style = control_.style_) {
        if (button == SRRecorderControlButtonTagMain)
            guide = style->backgroundDrawingGuide();
        else if (button == SRRecorderControlButtonTagCancel)
            guide = style->cancelButtonDrawingGuide();
        else if (button == SRRecorderControlButtonTagClear)
            guide = style->clearButtonDrawingGuide();
    }
    if (guide)
        control_.setNeedsDisplayInRect(guide->frame());
    else if (button == SRRecorderControlButtonTagMain)
        control_.setNeedsDisplay(true);
}

bool SRRecorderControlButtonTracker::mouseDown(NSEvent& event)
{
    NSPoint point = control_.convertPointFromView(event.locationInWindow(), nullptr);
    if (!control_.isRecording()) {
        if (!contains(SRRecorderControlButtonTagMain, point))
            return false;
        mouseTrackingButtonTag_ = SRRecorderControlButtonTagMain;
        control_.setNeedsDisplay(true);
        return true;
    }
    for (SRRecorderControlButtonTag button : {SRRecorderControlButtonTagCancel, SRRecorderControlButtonTagClear}) {
        if (contains(button, point)) {
            mouseTrackingButtonTag_ = button;
            redisplay(button);
            return true;
        }
    }
    return false;
}

bool SRRecorderControlButtonTracker::mouseUp(NSEvent& event,
                                             const std::function<void(SRRecorderControlButtonTag)>& click)
{
    SRRecorderControlButtonTag button = std::exchange(mouseTrackingButtonTag_, SRRecorderControlButtonTagNone);
    if (button == SRRecorderControlButtonTagNone)
        return false;
    auto window = control_.window();
    if (!window || !window->isKeyWindow()) {
        control_.setNeedsDisplay(true);
        return true;
    }
    if (contains(button, control_.convertPointFromView(event.locationInWindow(), nullptr)))
        click(button);
    redisplay(button);
    return true;
}

void SRRecorderControlButtonTracker::mouseCrossed(NSEvent& event)
{
    if (mouseTrackingButtonTag_ < trackingAreas_.size() &&
        event.trackingArea() == trackingAreas_[mouseTrackingButtonTag_])
        redisplay(mouseTrackingButtonTag_);
}

void SRRecorderControlButtonTracker::addButtonArea(NSRect rect, SRRecorderControlButtonTag button)
{
    auto& area = trackingAreas_[button];
    area = std::make_shared<NSTrackingArea>(rect, kButtonTrackingOptions, control_.shared_from_this());
    control_.addTrackingArea(area);
    toolTipTags_[button] = control_.addToolTipRect(area->rect(), control_.shared_from_this(), nullptr);
}

void SRRecorderControlButtonTracker::updateTrackingAreas()
{
    // The buttons' places come from the style's guides, which the layout
    // moves as recording begins and ends: the areas follow the laid-out
    // guides, not the ones of the state before.
    if (control_.window())
        control_.layoutSubtreeIfNeeded();
    auto& main = trackingAreas_[SRRecorderControlButtonTagMain];
    if (main)
        control_.removeTrackingArea(main);
    main = std::make_shared<NSTrackingArea>(control_.bounds(), kButtonTrackingOptions, control_.shared_from_this());
    control_.addTrackingArea(main);

    for (SRRecorderControlButtonTag button : kToolTipButtons) {
        auto& area = trackingAreas_[button];
        if (area)
            control_.removeTrackingArea(area);
        area.reset();
    }
    for (NSToolTipTag& tag : toolTipTags_) {
        if (tag != kNoToolTip)
            control_.removeToolTip(tag);
        tag = kNoToolTip;
    }

    if (control_.isRecording()) {
        if (NSRect cancel = areaOf(SRRecorderControlButtonTagCancel); !recorder::isEmptyRect(cancel))
            addButtonArea(cancel, SRRecorderControlButtonTagCancel);
        if (NSRect clear = areaOf(SRRecorderControlButtonTagClear);
            control_.objectValueShortcut() && !recorder::isEmptyRect(clear))
            addButtonArea(clear, SRRecorderControlButtonTagClear);
    }
}

SRRecorderControlButtonTag SRRecorderControlButtonTracker::buttonForToolTip(NSToolTipTag tag) const
{
    for (SRRecorderControlButtonTag button : kToolTipButtons) {
        if (toolTipTags_[button] == tag)
            return button;
    }
    return SRRecorderControlButtonTagNone;
}

}  // namespace detail
