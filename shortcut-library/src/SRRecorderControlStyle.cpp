#include "shortcut-library/SRRecorderControlStyle.h"

#include "appkit/NSAttributedString.h"
#include "appkit/NSImage.h"
#include "appkit/NSLayoutConstraint.h"
#include "appkit/NSLayoutGuide.h"
#include "foundation/NSException.h"
#include "foundation/NSProcessInfo.h"
#include "shortcut-library/SRCommon.h"
#include "shortcut-library/SRRecorderControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// What each image is called in the resources, in the order of images_, and
// what of the control shows it (and is drawn again when it changes).
enum class Shows { Background, CancelButton, ClearButton };

struct ImageEntry {
    const char* property;
    const char* resourceName;
    Shows shows;
};

constexpr ImageEntry kImages[] = {
    {"bezelNormalLeft", "bezel-normal-left", Shows::Background},
    {"bezelNormalCenter", "bezel-normal-center", Shows::Background},
    {"bezelNormalRight", "bezel-normal-right", Shows::Background},
    {"bezelPressedLeft", "bezel-pressed-left", Shows::Background},
    {"bezelPressedCenter", "bezel-pressed-center", Shows::Background},
    {"bezelPressedRight", "bezel-pressed-right", Shows::Background},
    {"bezelRecordingLeft", "bezel-recording-left", Shows::Background},
    {"bezelRecordingCenter", "bezel-recording-center", Shows::Background},
    {"bezelRecordingRight", "bezel-recording-right", Shows::Background},
    {"bezelDisabledLeft", "bezel-disabled-left", Shows::Background},
    {"bezelDisabledCenter", "bezel-disabled-center", Shows::Background},
    {"bezelDisabledRight", "bezel-disabled-right", Shows::Background},
    {"cancelButton", "button-cancel-normal", Shows::CancelButton},
    {"cancelButtonPressed", "button-cancel-pressed", Shows::CancelButton},
    {"clearButton", "button-clear-normal", Shows::ClearButton},
    {"clearButtonPressed", "button-clear-pressed", Shows::ClearButton},
};
static_assert(std::size(kImages) == 16);

constexpr std::size_t kCancelButton = 12;
constexpr std::size_t kClearButton = 14;

using Constraint = std::shared_ptr<NSLayoutConstraint>;

// A constraint of the sets: named, and at a priority other than required
// where the layout wants it to give.
Constraint named(Constraint constraint, const char* identifier, NSLayoutPriority priority = NSLayoutPriorityRequired)
{
    constraint->setIdentifier(identifier);
    if (priority != NSLayoutPriorityRequired)
        constraint->setPriority(priority);
    return constraint;
}

CGFloat imageWidth(const std::shared_ptr<NSImage>& image)
{
    return image ? image->size().width : 0;
}

CGFloat imageHeight(const std::shared_ptr<NSImage>& image)
{
    return image ? image->size().height : 0;
}

// Of two measures, the larger; one that is no number gives way to the other.
CGFloat larger(CGFloat a, CGFloat b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::max(a, b);
}

CGFloat measuredWidth(const std::optional<String>& text, const std::optional<Dictionary>& attributes)
{
    if (!text)
        return 0;
    return std::ceil(sizeWithAttributes(*text, attributes.value_or(Dictionary())).width);
}

}  // namespace

// MARK: - Creation

SRRecorderControlStyleResourceLoader& SRRecorderControlStyle::resourceLoader()
{
    static auto* loader = new SRRecorderControlStyleResourceLoader();
    return *loader;
}

SRRecorderControlStyle::SRRecorderControlStyle()
    : SRRecorderControlStyle(std::nullopt, nullptr)
{
}

SRRecorderControlStyle::SRRecorderControlStyle(std::optional<String> identifier,
                                               std::shared_ptr<SRRecorderControlStyleComponents> preferredComponents)
    : alignmentGuide_(std::make_shared<NSLayoutGuide>())
    , backgroundDrawingGuide_(std::make_shared<NSLayoutGuide>())
    , labelDrawingGuide_(std::make_shared<NSLayoutGuide>())
    , cancelButtonDrawingGuide_(std::make_shared<NSLayoutGuide>())
    , clearButtonDrawingGuide_(std::make_shared<NSLayoutGuide>())
    , cancelButtonLayoutGuide_(std::make_shared<NSLayoutGuide>())
    , clearButtonLayoutGuide_(std::make_shared<NSLayoutGuide>())
    , intrinsicContentSize_{NSViewNoIntrinsicMetric, NSViewNoIntrinsicMetric}
{
    if (identifier)
        identifier_ = *identifier;
    else
        // Resources drawn for the look that came with dark mode, or for the
        // flat one before it.
        identifier_ =
            NSProcessInfo::processInfo().isOperatingSystemAtLeastVersion({10, 14, 0}) ? "sr-mojave" : "sr-yosemite";
    preferredComponents_ =
        preferredComponents ? preferredComponents->copy() : std::make_shared<SRRecorderControlStyleComponents>();
    effectiveComponents_ = SRRecorderControlStyleComponents::currentComponents();
}

std::shared_ptr<SRRecorderControlStyling> SRRecorderControlStyle::copyStyle() const
{
    return std::make_shared<SRRecorderControlStyle>(identifier_, preferredComponents_);
}

std::optional<String> SRRecorderControlStyle::noValueNormalLabel() const
{
    return SRLocalizedText("Record Shortcut");
}

std::optional<String> SRRecorderControlStyle::noValueDisableLabel() const
{
    return SRLocalizedText("Record Shortcut");
}

std::optional<String> SRRecorderControlStyle::noValueRecordingLabel() const
{
    return SRLocalizedText("Press keys now");
}

// MARK: - Attaching

std::array<std::shared_ptr<NSLayoutGuide>, 7> SRRecorderControlStyle::guides() const
{
    return {alignmentGuide_,          backgroundDrawingGuide_,  labelDrawingGuide_,     cancelButtonDrawingGuide_,
            clearButtonDrawingGuide_, cancelButtonLayoutGuide_, clearButtonLayoutGuide_};
}

void SRRecorderControlStyle::prepareForRecorderControl(SRRecorderControl& control)
{
    if (recorderControl_.lock()) {
        NSAssert(false, "Style was not removed properly.");
        return;
    }
    willChangeValueForKey("recorderControl");
    recorderControl_ = std::static_pointer_cast<SRRecorderControl>(control.shared_from_this());
    didChangeValueForKey("recorderControl");

    try {
        addConstraints();
        recorderControlAppearanceDidChange(Id());
        control.setNeedsDisplay(true);
    } catch (...) {
        // Half attached, the style would be drawn and laid out without its
        // resources: it lets the control go again.
        prepareForRemoval();
        throw;
    }
}

void SRRecorderControlStyle::prepareForRemoval()
{
    auto control = recorderControl_.lock();
    if (!control) {
        NSAssert(false, "Style was not applied properly.");
        return;
    }
    for (const auto& guide : guides())
        control->removeLayoutGuide(guide);
    willChangeValueForKey("recorderControl");
    recorderControl_.reset();
    didChangeValueForKey("recorderControl");
    // The next control gets new constraints, whose constants only a first
    // pass sets: without this a style attached again would keep them at 0
    // and lay its guides out empty.
    currentLookupPrefixes_.clear();
}

namespace {

// The four sets.
enum class Set : std::uint8_t { Always, Displaying, RecordingWithNoValue, RecordingWithValue };

// What a constraint relates: one of the seven guides, in the order of
// guides(), or the control; None for a size held to a constant.
enum class Item : std::uint8_t {
    Alignment,
    Background,
    Label,
    CancelDrawing,
    ClearDrawing,
    CancelLayout,
    ClearLayout,
    Control,
    None
};

struct Anchor {
    Item item = Item::None;
    NSLayoutAttribute attribute = NSLayoutAttributeNotAnAttribute;
};

constexpr NSLayoutRelation Equal = NSLayoutRelationEqual;
constexpr NSLayoutRelation AtLeast = NSLayoutRelationGreaterThanOrEqual;
constexpr Anchor kConstant{};

// An attribute, applied to an item: top(Item::Label) is the label guide's top.
struct Attribute {
    NSLayoutAttribute attribute;
    constexpr Anchor operator()(Item item) const { return {item, attribute}; }
};
constexpr Attribute top{NSLayoutAttributeTop};
constexpr Attribute bottom{NSLayoutAttributeBottom};
constexpr Attribute left{NSLayoutAttributeLeft};
constexpr Attribute right{NSLayoutAttributeRight};
constexpr Attribute leading{NSLayoutAttributeLeading};
constexpr Attribute trailing{NSLayoutAttributeTrailing};
constexpr Attribute centerX{NSLayoutAttributeCenterX};
constexpr Attribute centerY{NSLayoutAttributeCenterY};
constexpr Attribute width{NSLayoutAttributeWidth};
constexpr Attribute height{NSLayoutAttributeHeight};

using Self = SRRecorderControlStyle;

}  // namespace

// One constraint of the four sets: first = second + constant (or at least
// that), made with constant 0; against kConstant it holds a size to the
// constant alone. A row that keeps its constraint in a field has its
// constant set by the passes; a shared row stands for the constraint that
// field already holds, made for an earlier set.
struct SRRecorderControlStyle::ConstraintRow {
    Set set;
    const char* identifier = nullptr;
    Anchor first{};
    NSLayoutRelation relation = Equal;
    Anchor second{};
    std::shared_ptr<NSLayoutConstraint> SRRecorderControlStyle::*keep = nullptr;
    NSLayoutPriority priority = NSLayoutPriorityRequired;
    bool shared = false;
};

// The background is the alignment rectangle grown by the insets; the label
// keeps its distance from the leading edge and is centred where its width
// and the edges leave room; while recording the cancel button (and with a
// value the clear button after it) sits at the trailing end, and each
// button takes clicks over the alignment rectangle's full height. Both
// recording sets hold the same label-to-cancel and cancel size constraints,
// so that a new cancel image resizes the button whichever set is active.
const SRRecorderControlStyle::ConstraintRow SRRecorderControlStyle::kConstraintRows[] = {
    {Set::Always, "SR_alignmentGuide_topToView", top(Item::Alignment), Equal, top(Item::Control)},
    {Set::Always, "SR_alignmentGuide_leftToView", left(Item::Alignment), Equal, left(Item::Control)},
    {Set::Always, "SR_alignmentGuide_rightToView", right(Item::Alignment), Equal, right(Item::Control)},
    {Set::Always, "SR_alignmentGuide_bottomToView", bottom(Item::Alignment), Equal, bottom(Item::Control), nullptr,
     750},
    {Set::Always, "SR_backgroundDrawingGuide_topToAlignment", top(Item::Alignment), Equal, top(Item::Background),
     &Self::backgroundTopConstraint_},
    {Set::Always, "SR_backgroundDrawingGuide_leftToAlignment", left(Item::Alignment), Equal, left(Item::Background),
     &Self::backgroundLeftConstraint_},
    {Set::Always, "SR_backgroundDrawingGuide_bottomToAlignment", bottom(Item::Background), Equal,
     bottom(Item::Alignment), &Self::backgroundBottomConstraint_},
    {Set::Always, "SR_backgroundDrawingGuide_rightToAlignment", right(Item::Background), Equal, right(Item::Alignment),
     &Self::backgroundRightConstraint_},
    {Set::Always, "SR_labelDrawingGuide_topToAlignment", top(Item::Label), Equal, top(Item::Alignment)},
    {Set::Always, "SR_labelDrawingGuide_leadingToAlignment", leading(Item::Label), AtLeast, leading(Item::Alignment),
     &Self::alignmentToLabelConstraint_},
    {Set::Always, "SR_labelDrawingGuide_bottomToAlignment", bottom(Item::Label), Equal, bottom(Item::Alignment)},
    {Set::Always, "SR_labelDrawingGuide_centerXToAlignment", centerX(Item::Label), Equal, centerX(Item::Alignment),
     nullptr, 749},

    {Set::Displaying, "SR_labelDrawingGuide_trailingToAlignment", trailing(Item::Alignment), AtLeast,
     trailing(Item::Label), &Self::labelToAlignmentConstraint_},

    {Set::RecordingWithNoValue, "SR_labelDrawingGuide_trailingToCancel", leading(Item::CancelDrawing), AtLeast,
     trailing(Item::Label), &Self::labelToCancelConstraint_},
    {Set::RecordingWithNoValue, "SR_cancelButtonDrawingGuide_trailingToAlignment", trailing(Item::Alignment), Equal,
     trailing(Item::CancelDrawing), &Self::cancelToAlignmentConstraint_},
    {Set::RecordingWithNoValue, "SR_cancelButtonDrawingGuide_centerYAlignment", centerY(Item::CancelDrawing), Equal,
     centerY(Item::Alignment)},
    {Set::RecordingWithNoValue, "SR_cancelButtonDrawingGuide_width", width(Item::CancelDrawing), Equal, kConstant,
     &Self::cancelButtonWidthConstraint_},
    {Set::RecordingWithNoValue, "SR_cancelButtonDrawingGuide_height", height(Item::CancelDrawing), Equal, kConstant,
     &Self::cancelButtonHeightConstraint_},
    {Set::RecordingWithNoValue, "SR_cancelButtonLayoutGuide_topToAlignment", top(Item::CancelLayout), Equal,
     top(Item::Alignment)},
    {Set::RecordingWithNoValue, "SR_cancelButtonLayoutGuide_leadingToDrawing", leading(Item::CancelLayout), Equal,
     leading(Item::CancelDrawing)},
    {Set::RecordingWithNoValue, "SR_cancelButtonLayoutGuide_bottomToAlignment", bottom(Item::CancelLayout), Equal,
     bottom(Item::Alignment)},
    {Set::RecordingWithNoValue, "SR_cancelButtonLayoutGuide_trailingToAlignment", trailing(Item::CancelLayout), Equal,
     trailing(Item::Alignment)},

    {.set = Set::RecordingWithValue, .keep = &Self::labelToCancelConstraint_, .shared = true},
    {Set::RecordingWithValue, "SR_cancelButtonDrawingGuide_centerYToAlignment", centerY(Item::CancelDrawing), Equal,
     centerY(Item::Alignment)},
    {Set::RecordingWithValue, "SR_cancelButtonDrawingGuide_trailingToClear", leading(Item::ClearDrawing), Equal,
     trailing(Item::CancelDrawing), &Self::cancelToClearConstraint_},
    {.set = Set::RecordingWithValue, .keep = &Self::cancelButtonWidthConstraint_, .shared = true},
    {.set = Set::RecordingWithValue, .keep = &Self::cancelButtonHeightConstraint_, .shared = true},
    {Set::RecordingWithValue, "SR_clearButtonDrawingGuide_centerYToAlignment", centerY(Item::ClearDrawing), Equal,
     centerY(Item::Alignment)},
    {Set::RecordingWithValue, "SR_clearButtonDrawingGuide_trailingToAlignment", trailing(Item::Alignment), Equal,
     trailing(Item::ClearDrawing), &Self::clearToAlignmentConstraint_},
    {Set::RecordingWithValue, "SR_clearButtonDrawingGuide_width", width(Item::ClearDrawing), Equal, kConstant,
     &Self::clearButtonWidthConstraint_},
    {Set::RecordingWithValue, "SR_clearButtonDrawingGuide_height", height(Item::ClearDrawing), Equal, kConstant,
     &Self::clearButtonHeightConstraint_},
    {Set::RecordingWithValue, "SR_cancelButtonLayoutGuide_topToAlignment", top(Item::CancelLayout), Equal,
     top(Item::Alignment)},
    {Set::RecordingWithValue, "SR_cancelButtonLayoutGuide_leadingToDrawing", leading(Item::CancelLayout), Equal,
     leading(Item::CancelDrawing)},
    {Set::RecordingWithValue, "SR_cancelButtonLayoutGuide_bottomToAlignment", bottom(Item::CancelLayout), Equal,
     bottom(Item::Alignment)},
    {Set::RecordingWithValue, "SR_cancelButtonLayoutGuide_trailingToDrawing", trailing(Item::CancelLayout), Equal,
     trailing(Item::CancelDrawing)},
    {Set::RecordingWithValue, "SR_clearButtonLayoutGuide_topToAlignment", top(Item::ClearLayout), Equal,
     top(Item::Alignment)},
    {Set::RecordingWithValue, "SR_clearButtonLayoutGuide_leadingToDrawing", leading(Item::ClearLayout), Equal,
     leading(Item::ClearDrawing)},
    {Set::RecordingWithValue, "SR_clearButtonLayoutGuide_bottomToAlignment", bottom(Item::ClearLayout), Equal,
     bottom(Item::Alignment)},
    {Set::RecordingWithValue, "SR_clearButtonLayoutGuide_trailingToAlignment", trailing(Item::ClearLayout), Equal,
     trailing(Item::Alignment)},
};

void SRRecorderControlStyle::addConstraints()
{
    auto control = recorderControl_.lock();
    if (!control)
        return;
    const auto guides = this->guides();
    for (const auto& guide : guides)
        control->addLayoutGuide(guide);

    auto item = [&](Item which) -> std::shared_ptr<NSObject> {
        if (which == Item::None)
            return nullptr;
        if (which == Item::Control)
            return control;
        return guides[static_cast<std::size_t>(which)];
    };
    Constraints* const sets[] = {&alwaysConstraints_, &displayingConstraints_, &recordingWithNoValueConstraints_,
                                 &recordingWithValueConstraints_};
    for (Constraints* set : sets)
        set->clear();
    for (const ConstraintRow& row : kConstraintRows) {
        Constraints& set = *sets[static_cast<std::size_t>(row.set)];
        if (row.shared) {
            set.push_back(this->*row.keep);
            continue;
        }
        auto constraint =
            named(NSLayoutConstraint::constraintWithItem(item(row.first.item), row.first.attribute, row.relation,
                                                         item(row.second.item), row.second.attribute, 1, 0),
                  row.identifier, row.priority);
        if (row.keep)
            this->*row.keep = constraint;
        set.push_back(std::move(constraint));
    }

    control->setNeedsUpdateConstraints(true);
}

// MARK: - The environment

void SRRecorderControlStyle::updateEffectiveComponents()
{
    std::shared_ptr<SRRecorderControlStyleComponents> effective;
    if (preferredComponents_->isSpecified()) {
        effective = preferredComponents_->copy();
    } else {
        auto control = recorderControl_.lock();
        auto current = SRRecorderControlStyleComponents::currentComponentsForView(control.get());
        auto pick = [](NSUInteger preferred, NSUInteger now) -> NSUInteger {
            return preferred ? preferred : now ? now : 1;
        };
        effective = std::make_shared<SRRecorderControlStyleComponents>(
            pick(preferredComponents_->appearance(), current->appearance()),
            pick(preferredComponents_->accessibility(), current->accessibility()),
            pick(preferredComponents_->layoutDirection(), current->layoutDirection()),
            pick(preferredComponents_->tint(), current->tint()));
    }
    // Announced on every pass, changed or not.
    willChangeValueForKey("effectiveComponents");
    effectiveComponents_ = effective;
    didChangeValueForKey("effectiveComponents");
}

void SRRecorderControlStyle::recorderControlAppearanceDidChange(const Id&)
{
    updateEffectiveComponents();
    auto prefixes = resourceLoader().lookupPrefixesForStyle(*this);
    // A finished pass leaves prefixes behind (the bare identifier at least):
    // none means this is the first.
    bool isFirstPass = currentLookupPrefixes_.empty();
    if (!isFirstPass && prefixes == currentLookupPrefixes_)
        return;
    loadImages();
    if (isFirstPass)
        applyMetrics();
    currentLookupPrefixes_ = std::move(prefixes);
}

void SRRecorderControlStyle::loadImages()
{
    auto& loader = resourceLoader();
    auto control = recorderControl_.lock();
    for (std::size_t i = 0; i < std::size(kImages); ++i) {
        const ImageEntry& entry = kImages[i];
        auto image = loader.imageNamed(entry.resourceName, *this);
        if (images_[i] && images_[i]->isEqual(Id(image)))
            continue;
        willChangeValueForKey(entry.property);
        images_[i] = image;
        didChangeValueForKey(entry.property);
        if (!control)
            continue;
        NSRect shown = entry.shows == Shows::Background     ? control->bounds()
                       : entry.shows == Shows::CancelButton ? cancelButtonDrawingGuide_->frame()
                                                            : clearButtonDrawingGuide_->frame();
        if (!CGRectIsEmpty(shown))
            control->setNeedsDisplayInRect(shown);
    }
    if (cancelButtonWidthConstraint_) {
        cancelButtonWidthConstraint_->setConstant(imageWidth(images_[kCancelButton]));
        cancelButtonHeightConstraint_->setConstant(imageHeight(images_[kCancelButton]));
        clearButtonWidthConstraint_->setConstant(imageWidth(images_[kClearButton]));
        clearButtonHeightConstraint_->setConstant(imageHeight(images_[kClearButton]));
    }
}

void SRRecorderControlStyle::applyMetrics()
{
    // Held here, not left to the loader's cache, which may let it go while
    // the metrics are still being read.
    auto info = resourceLoader().infoForStyle(*this);
    const SRRecorderControlStyleMetrics& metrics = info->metrics();
    alignmentRectInsets_ = metrics.alignmentInsets;
    focusRingCornerRadius_ = metrics.focusRingCornerRadius;
    focusRingInsets_ = metrics.focusRingInsets;
    baselineLayoutOffsetFromBottom_ = metrics.baselineLayoutOffsetFromBottom;
    baselineDrawingOffsetFromBottom_ = metrics.baselineDrawingOffsetFromBottom;
    normalLabelAttributes_ = metrics.normalLabelAttributes;
    recordingLabelAttributes_ = metrics.recordingLabelAttributes;
    disabledLabelAttributes_ = metrics.disabledLabelAttributes;

    if (backgroundTopConstraint_) {
        backgroundTopConstraint_->setConstant(alignmentRectInsets_.top);
        backgroundLeftConstraint_->setConstant(alignmentRectInsets_.left);
        backgroundBottomConstraint_->setConstant(alignmentRectInsets_.bottom);
        backgroundRightConstraint_->setConstant(alignmentRectInsets_.right);
        alignmentToLabelConstraint_->setConstant(metrics.alignmentToLabel);
        labelToAlignmentConstraint_->setConstant(metrics.labelToAlignment);
        labelToCancelConstraint_->setConstant(metrics.labelToCancel);
        cancelToAlignmentConstraint_->setConstant(metrics.buttonToAlignment);
        clearToAlignmentConstraint_->setConstant(metrics.buttonToAlignment);
        cancelToClearConstraint_->setConstant(metrics.cancelToClear);
    }
    intrinsicContentSize_ = computeIntrinsicContentSize(metrics);

    if (auto control = recorderControl_.lock()) {
        control->noteFocusRingMaskChanged();
        control->invalidateIntrinsicContentSize();
        control->setNeedsDisplay(true);
    }
}

NSSize SRRecorderControlStyle::computeIntrinsicContentSize(const SRRecorderControlStyleMetrics& metrics) const
{
    // Wide enough for the longest text shown without a value.
    CGFloat labelWidth = larger(larger(measuredWidth(noValueNormalLabel(), normalLabelAttributes_),
                                       measuredWidth(noValueDisableLabel(), disabledLabelAttributes_)),
                                measuredWidth(noValueRecordingLabel(), recordingLabelAttributes_));
    CGFloat buttons = metrics.labelToCancel + imageWidth(images_[kCancelButton]) + metrics.cancelToClear +
                      imageWidth(images_[kClearButton]) + metrics.buttonToAlignment;
    CGFloat trailing = larger(metrics.labelToAlignment, buttons);
    CGFloat contentWidth = labelWidth + metrics.alignmentToLabel + trailing;
    const NSEdgeInsets& insets = alignmentRectInsets_;
    return {larger(contentWidth, std::max(CGFloat(0), metrics.minSize.width - (insets.left + insets.right))),
            std::max(CGFloat(0), metrics.minSize.height - (insets.top + insets.bottom))};
}

// MARK: - Key-value coding

bool SRRecorderControlStyle::automaticallyNotifiesObserversForKey(const String& key) const
{
    if (key == String("recorderControl") || key == String("effectiveComponents"))
        return false;
    return SRRecorderControlStyling::automaticallyNotifiesObserversForKey(key);
}

void SRRecorderControlStyle::describe(ClassDescriptor& d)
{
    using Self = SRRecorderControlStyle;
    d.property<Self>("recorderControl", [](Self& s) { return Id(s.recorderControl()); });
    d.property<Self>("effectiveComponents", [](Self& s) { return Id(s.effectiveComponents()); });
    for (std::size_t i = 0; i < std::size(kImages); ++i)
        d.property<Self>(kImages[i].property, [i](Self& s) { return Id(s.images_[i]); });
}
