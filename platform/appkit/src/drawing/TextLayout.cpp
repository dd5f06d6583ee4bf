#include "drawing/TextLayout.h"

#include "appkit/NSColor.h"
#include "appkit/NSFont.h"
#include "appkit/NSGraphicsContext.h"
#include "appkit/NSParagraphStyle.h"

#include <fribidi.h>

#include <cmath>
#include <string>
#include <vector>

namespace detail {

namespace {

// UTF-8 byte offsets of every UTF-16 position of `text`, and one for its
// end; the second half of a surrogate pair maps to its character's start.
std::vector<int> byteOffsets(const std::u16string& text, const std::string& utf8)
{
    std::vector<int> offsets(text.size() + 1, static_cast<int>(utf8.size()));
    int byte = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        offsets[i] = byte;
        char16_t unit = text[i];
        if (unit < 0x80) {
            byte += 1;
        } else if (unit < 0x800) {
            byte += 2;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            offsets[i + 1] = byte;
            byte += 4;
            ++i;
        } else {
            // A lone surrogate becomes the replacement character, 3 bytes.
            byte += 3;
        }
    }
    offsets[text.size()] = byte;
    return offsets;
}

// Whether the text's first strong character, which sets the direction of
// its first paragraph, is a right-to-left one.
bool readsRightToLeft(const std::string& utf8)
{
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
        FriBidiCharType type = fribidi_get_bidi_type(g_utf8_get_char(p));
        if (FRIBIDI_IS_STRONG(type))
            return FRIBIDI_IS_RTL(type);
    }
    return false;
}

const std::shared_ptr<NSFont>& defaultFont()
{
    thread_local auto font = NSFont::systemFontOfSize(12);
    return font;
}

guint16 channel(CGFloat value)
{
    return static_cast<guint16>(std::lround(value * 65535));
}

void insert(PangoAttrList* list, PangoAttribute* attribute, int start, int end)
{
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

PangoEllipsizeMode ellipsizeMode(NSLineBreakMode mode)
{
    switch (mode) {
    case NSLineBreakByTruncatingHead:
        return PANGO_ELLIPSIZE_START;
    case NSLineBreakByTruncatingMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakByTruncatingTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

// The run's font, else the one text without a font is set in.
std::shared_ptr<NSFont> fontOf(const Dictionary& attributes)
{
    auto font = attributes.objectForKey(NSFontAttributeName).object<NSFont>();
    return font ? font : defaultFont();
}

// What shapes a run's glyphs: its font, kerning, baseline offset and
// underline.
void addShapingAttributes(PangoAttrList* list, const Dictionary& attributes, int start, int end)
{
    insert(list, pango_attr_font_desc_new(fontOf(attributes)->pangoDescription()), start, end);
    if (Id kern = attributes.objectForKey(NSKernAttributeName); kern.isNumber())
        insert(list, pango_attr_letter_spacing_new(static_cast<int>(kern.doubleValue() * PANGO_SCALE)), start, end);
    if (Id rise = attributes.objectForKey(NSBaselineOffsetAttributeName); rise.isNumber())
        insert(list, pango_attr_rise_new(static_cast<int>(rise.doubleValue() * PANGO_SCALE)), start, end);
    if (Id underline = attributes.objectForKey(NSUnderlineStyleAttributeName); underline.integerValue() != 0) {
        PangoUnderline kind = (underline.integerValue() & 0xF) == 9 ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE;
        insert(list, pango_attr_underline_new(kind), start, end);
    }
}

// The colours a run is drawn in (black without one), resolved in the
// current drawing appearance.
void addColourAttributes(PangoAttrList* list, const Dictionary& attributes, int start, int end)
{
    auto color = attributes.objectForKey(NSForegroundColorAttributeName).object<NSColor>();
    NSColor::Components c = color ? color->components() : NSColor::Components{0, 0, 0, 1};
    insert(list, pango_attr_foreground_new(channel(c[0]), channel(c[1]), channel(c[2])), start, end);
    insert(list, pango_attr_foreground_alpha_new(channel(c[3])), start, end);
    if (auto background = attributes.objectForKey(NSBackgroundColorAttributeName).object<NSColor>()) {
        NSColor::Components b = background->components();
        insert(list, pango_attr_background_new(channel(b[0]), channel(b[1]), channel(b[2])), start, end);
        insert(list, pango_attr_background_alpha_new(channel(b[3])), start, end);
    }
}

// The runs' attributes as pango's, over the bytes of the text's UTF-8.
PangoAttrList* pangoAttributes(const NSAttributedString& text, const std::string& utf8, bool forDrawing)
{
    std::vector<int> offsets = byteOffsets(text.string().utf16(), utf8);
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        int start = offsets[run.range.location];
        int end = offsets[NSMaxRange(run.range)];
        addShapingAttributes(list, run.attributes, start, end);
        if (forDrawing)
            addColourAttributes(list, run.attributes, start, end);
    }
    return list;
}

// The style of the text's first paragraph, which the whole text takes.
std::shared_ptr<NSParagraphStyle> paragraphStyleOf(const NSAttributedString& text)
{
    auto style = text.length() > 0 ? text.attributeAtIndex(NSParagraphStyleAttributeName, 0).object<NSParagraphStyle>()
                                   : nullptr;
    return style ? style : NSParagraphStyle::defaultParagraphStyle();
}

// Sets the lines' alignment and spacing; answers the side they align to,
// natural alignment taken as the interface's side.
NSTextAlignment alignLines(PangoLayout* layout, const NSParagraphStyle& style, bool rightToLeft)
{
    NSTextAlignment alignment = style.alignment();
    // Justified lines end on the natural side, like the rest.
    if (alignment == NSTextAlignmentNatural || alignment == NSTextAlignmentJustified)
        alignment = rightToLeft ? NSTextAlignmentRight : NSTextAlignmentLeft;
    // Each paragraph still reads in its own direction: the context's weak
    // base direction lets its first strong character decide the order of
    // its words. Pango's automatic direction would also swap left and right
    // alignment for a right-to-left paragraph, which is what natural
    // alignment must not do here.
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_alignment(layout, alignment == NSTextAlignmentRight    ? PANGO_ALIGN_RIGHT
                                       : alignment == NSTextAlignmentCenter ? PANGO_ALIGN_CENTER
                                                                            : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, style.alignment() == NSTextAlignmentJustified);
    if (style.lineSpacing() > 0)
        pango_layout_set_spacing(layout, static_cast<int>(style.lineSpacing() * PANGO_SCALE));
    return alignment;
}

// Sets where lines break and how they are cut short; answers the breaking
// that applies.
NSLineBreakMode breakLines(PangoLayout* layout, const NSParagraphStyle& style, const TextLayoutRequest& request)
{
    NSLineBreakMode mode = request.followsLineBreakMode ? style.lineBreakMode() : NSLineBreakByClipping;
    bool wraps = mode == NSLineBreakByWordWrapping || mode == NSLineBreakByCharWrapping;
    if (request.singleLine && wraps) {
        mode = NSLineBreakByClipping;
        wraps = false;
    }
    if (!(request.width >= 0) || mode == NSLineBreakByClipping)
        return mode;
    pango_layout_set_width(layout, static_cast<int>(request.width * PANGO_SCALE));
    pango_layout_set_wrap(layout, mode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, ellipsizeMode(mode));
    if (wraps && request.truncatesLastLine && request.height >= 0) {
        pango_layout_set_height(layout, static_cast<int>(request.height * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    return mode;
}

// The lines' extent, their glyphs' and the first baseline, in points.
TextLayout measured(PangoLayout* layout)
{
    TextLayout result;
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    result.size = {CGFloat(logical.width) / PANGO_SCALE, CGFloat(logical.height) / PANGO_SCALE};
    result.inkRect = {{CGFloat(ink.x) / PANGO_SCALE, CGFloat(ink.y) / PANGO_SCALE},
                      {CGFloat(ink.width) / PANGO_SCALE, CGFloat(ink.height) / PANGO_SCALE}};
    result.baseline = CGFloat(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    return result;
}

// Where a line that pango neither wraps nor aligns starts within the
// width, `room` being what the width leaves beside it.
CGFloat unwrappedLineOffset(CGFloat room, NSTextAlignment alignment, const std::string& utf8)
{
    // A right-to-left line too long for its width is cut at its end, on
    // the left, so that it still shows how it starts.
    if (alignment == NSTextAlignmentRight || (room < 0 && readsRightToLeft(utf8)))
        return room;
    if (alignment == NSTextAlignmentCenter)
        return room / 2;
    return 0;
}

}  // namespace

TextLayout layOutTextWithPango(const NSAttributedString& text, const TextLayoutRequest& request, bool forDrawing)
{
    std::lock_guard lock(textLock());
    std::string utf8 = text.string().utf8();
    LayoutPtr layout(pango_layout_new(pangoContext()));
    pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    PangoAttrList* list = pangoAttributes(text, utf8, forDrawing);
    pango_layout_set_attributes(layout.get(), list);
    pango_attr_list_unref(list);
    // The layout's own font, which an empty text is measured in: the
    // first run's.
    const auto& runs = text.runs();
    pango_layout_set_font_description(
        layout.get(), (runs.empty() ? defaultFont() : fontOf(runs.front().attributes))->pangoDescription());

    auto style = paragraphStyleOf(text);
    NSTextAlignment alignment = alignLines(layout.get(), *style, request.rightToLeft);
    NSLineBreakMode mode = breakLines(layout.get(), *style, request);
    TextLayout result = measured(layout.get());
    if (request.width >= 0 && mode == NSLineBreakByClipping)
        result.offsetX = unwrappedLineOffset(request.width - result.size.width, alignment, utf8);
    result.layout = std::move(layout);
    return result;
}

std::size_t unknownGlyphCount(const TextLayout& layout)
{
    if (!layout.layout)
        return 0;
    std::lock_guard lock(textLock());
    std::size_t unknown = 0;
    PangoLayoutIter* iterator = pango_layout_get_iter(layout.layout.get());
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iterator);
        if (!run)
            continue;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i)
            if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                ++unknown;
    } while (pango_layout_iter_next_run(iterator));
    pango_layout_iter_free(iterator);
    return unknown;
}

void drawTextLayout(const TextLayout& layout, NSGraphicsContext& context, CGFloat x, CGFloat top)
{
    if (!layout.layout)
        return;
    CGContextRef cg = context.CGContext();
    cairo_t* cr = cg->cairo();
    cairo_save(cr);
    bool faded = cg->state().alpha < 1;
    if (faded)
        cairo_push_group(cr);
    // Pango lays lines out downwards; an unflipped space is turned over
    // around the text's top so that it reads upright.
    cairo_translate(cr, x, top);
    if (!context.isFlipped())
        cairo_scale(cr, 1, -1);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_move_to(cr, 0, 0);
    {
        std::lock_guard lock(textLock());
        pango_cairo_show_layout(cr, layout.layout.get());
    }
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, cg->state().alpha);
    }
    cairo_restore(cr);
}

}  // namespace detail
