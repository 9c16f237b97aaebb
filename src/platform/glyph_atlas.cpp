/*
 * Stores glyph bitmaps in one square coverage texture and remembers where each one lies. Adding a
 * glyph finds a spot, enlarging or emptying the texture if needed, then copies the rows, records
 * the rectangle and widens the dirty region. The version moves with each pixel or size change, the
 * generation only when recorded rectangles are dropped.
 */
#include "platform/glyph_atlas.h"

#include <algorithm>
#include <functional>

namespace flagtable {
namespace {

// Linear filtering samples the neighbouring texel; an empty one keeps glyphs apart.
constexpr int kGap = 1;

}  // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
    std::size_t h = std::hash<const void*>{}(key.face);
    for (const int field : {key.pixelSize, key.glyph, key.subpixel})
        h = h * 1000003u ^ std::hash<int>{}(field);
    return h;
}

// A largest size below the starting size is raised to it.
GlyphAtlas::GlyphAtlas(int size, int largestSize)
    : size_(size),
      largestSize_(std::max(size, largestSize)),
      packer_(size, size, kGap),
      pixels_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0) {}

// The pointer stays good while other glyphs are added, because map nodes do not move, but a
// restart invalidates it.
const AtlasRect* GlyphAtlas::find(const GlyphKey& key) const {
    const auto it = glyphs_.find(key);
    return it == glyphs_.end() ? nullptr : &it->second;
}

std::optional<AtlasRect> GlyphAtlas::add(const GlyphKey& key, int width, int height,
                                         std::span<const std::uint8_t> coverage) {
    // Refusing an oversized glyph here keeps place() from emptying the atlas for something that
    // could not fit anyway. The gap counts: with a largest size of 2048, a width of 2047 passes
    // and 2048 does not.
    if (width <= 0 || height <= 0 || width + kGap > largestSize_ || height + kGap > largestSize_ ||
        coverage.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return std::nullopt;
    // This may replace the pixels and change size_, the row stride, so the copy below must come
    // after it.
    const std::optional<PackedSpot> spot = place(width, height);
    if (!spot) return std::nullopt;
    const AtlasRect rect{spot->x, spot->y, width, height};
    for (int row = 0; row < height; ++row) {
        const auto from = coverage.begin() + static_cast<std::ptrdiff_t>(row) * width;
        std::copy(from, from + width,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(rect.y + row) * size_ + rect.x);
    }
    glyphs_[key] = rect;
    markDirty(rect);
    return rect;
}

// Growing is tried before restarting, because it keeps the glyphs. With the default sizes the
// atlas grows once, from 1024 to 2048, and after that a full atlas restarts.
std::optional<PackedSpot> GlyphAtlas::place(int width, int height) {
    while (true) {
        if (auto spot = packer_.place(width, height)) return spot;
        if (size_ >= largestSize_) break;
        grow();
    }
    restart();
    return packer_.place(width, height);
}

void GlyphAtlas::grow() {
    const int size = std::min(size_ * 2, largestSize_);
    std::vector<std::uint8_t> pixels(
        static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    // Rows are copied one by one because the stride changes. Each glyph keeps its x and y, so
    // recorded rectangles stay right and the generation does not move.
    for (int row = 0; row < size_; ++row) {
        const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * size_;
        std::copy(from, from + size_, pixels.begin() + static_cast<std::ptrdiff_t>(row) * size);
    }
    pixels_ = std::move(pixels);
    size_ = size;
    packer_.resize(size, size);
    markDirty({0, 0, size, size});
}

void GlyphAtlas::restart() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    packer_.clear();
    glyphs_.clear();
    // Tells holders of old rectangles that those places may now hold other glyphs.
    ++generation_;
    markDirty({0, 0, size_, size_});
}

void GlyphAtlas::markDirty(const AtlasRect& rect) {
    ++version_;
    if (!dirty_) {
        dirty_ = rect;
        return;
    }
    // Keeps one rectangle around all changes: (0, 0, 10, 10) and (20, 5, 10, 10) become (0, 0, 30,
    // 15), including untouched pixels between them.
    const int left = std::min(dirty_->x, rect.x), top = std::min(dirty_->y, rect.y);
    const int right = std::max(dirty_->x + dirty_->width, rect.x + rect.width);
    const int bottom = std::max(dirty_->y + dirty_->height, rect.y + rect.height);
    *dirty_ = {left, top, right - left, bottom - top};
}

}  // namespace flagtable
