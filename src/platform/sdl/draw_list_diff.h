#pragma once

// Where two draw lists look different: items are plain values, so an item
// that kept its values draws the same pixels. Items are paired by the object
// and kind they come from, in list order; an item without a partner, or whose
// partner looks different, marks where it was and where it is.

#include <span>

#include "platform/draw_list.h"
#include "platform/sdl/dirty_region.h"

namespace flagtable {

// Whether two items draw the same pixels (over the same picture below).
bool looksSame(const DrawItem& a, const DrawItem& b);

// Whether two maps are the same to the last bit.
bool sameMap(const Affine2D& m, const Affine2D& n);

// Every pixel the item can touch, from the bottom-left, inside its clip.
ScreenRect itemArea(const DrawItem& item);

// Adds to `region` the areas of `now` that differ from `last`; outside them
// the two draw the same picture.
void addChanges(std::span<const DrawItem> last, std::span<const DrawItem> now, DirtyRegion& region);

}  // namespace flagtable
