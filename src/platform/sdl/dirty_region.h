#pragma once

#include <span>
#include <vector>

#include "platform/backend.h"
#include "platform/geometry.h"

namespace flagtable {

// Whole pixels from the top-left of the screen, as renderers count them.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    int area() const { return w * h; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What a rectangle in pixels from the bottom-left can touch, in whole pixels
// on the screen with a pixel more around it for filtering; empty off the screen.
PixelRect pixelsOf(const ScreenRect& rect, ScreenSize screen);

inline bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether the rectangles together take in every pixel of `rect`.
bool coveredBy(const PixelRect& rect, std::span<const PixelRect> cover);

// The parts of the screen a frame must draw again: a few rectangles, each the
// union of the changes that overlap it. Many small changes far apart stay
// apart (the spinner and a flag tile cost their own pixels only); past a few
// they are merged, since every rectangle costs a pass over the draw list.
class DirtyRegion {
  public:
    explicit DirtyRegion(ScreenSize screen) : screen_(screen) {}

    // A rectangle in pixels from the bottom-left (see `pixelsOf`).
    void add(const ScreenRect& rect);
    void addAll();
    bool empty() const { return rects_.empty(); }
    bool all() const;
    const std::vector<PixelRect>& rects() const { return rects_; }

  private:
    void insert(PixelRect rect);
    void mergeCheapestPair();

    ScreenSize screen_;
    std::vector<PixelRect> rects_;
};

}  // namespace flagtable
