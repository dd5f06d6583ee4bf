#pragma once

// What the switcher's lists draw, compared pixel for pixel with what they
// should draw.

#include "PixelTestSupport.h"
#include "appkit/NSCollectionView.h"
#include "appkit/NSCollectionViewItem.h"
#include "appkit/NSTextField.h"
#include "appkit/NSWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// The window as it shows a list now, and again once the list has made every
// item on screen afresh: a reload sends those items to the reuse queue, and
// registering their class again empties it. Items the list reused (after
// scrolling, after a reload) must draw what new items for the same content
// draw, pixel for pixel.
template <class Item>
void expectReusedItemsDrawAsFreshOnes(NSWindow& window, NSCollectionView& list, const String& identifier)
{
    // Drawn whole each time, so that only what the items draw can differ.
    window.display();
    auto reused = window.snapshot(window.backingScaleFactor());
    // Held, so that no new item can take the place of an old one in memory.
    auto shown = list.visibleItems();

    list.reloadData();
    list.registerClass<Item>(identifier);
    window.display();
    auto fresh = window.snapshot(window.backingScaleFactor());
    ASSERT_TRUE(reused && fresh);
    auto items = list.visibleItems();
    ASSERT_FALSE(items.empty());
    for (const auto& item : items)
        ASSERT_EQ(std::find(shown.begin(), shown.end(), item), shown.end()) << "an item on screen was not made afresh";
    PixelDifference difference = differingPixels(*reused, *fresh);
    EXPECT_EQ(difference.count, 0) << difference;
}

// How much of a text a field shows when it is too long for it: the length
// of the longest start of the text that fits the field followed by "…", when
// that is just what the field draws for the whole text. None otherwise: the
// text shows whole, or is cut some other way (in the middle of a letter).
// The field is in the window, laid out there, and left with the whole text.
inline std::optional<std::size_t> shownBeforeEllipsis(NSWindow& window, NSTextField& field, const String& text)
{
    auto drawn = [&](const String& shown) {
        field.setStringValue(shown);
        window.display();
        return window.snapshot(1);
    };
    auto whole = drawn(text);
    CGFloat room = field.frame().size.width;
    std::optional<std::size_t> length;
    for (std::size_t count = text.length(); count-- > 0;) {
        String shortened = text.substring(0, count).appending("\u2026");
        field.setStringValue(shortened);
        if (field.intrinsicContentSize().width > room)
            continue;
        if (differingPixels(*whole, *drawn(shortened)).count == 0)
            length = count;
        break;
    }
    field.setStringValue(text);
    return length;
}
