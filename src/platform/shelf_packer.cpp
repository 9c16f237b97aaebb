#include "platform/shelf_packer.h"

namespace flagtable {

ShelfPacker::ShelfPacker(int width, int height, int gap)
    : width_(width), height_(height), gap_(gap) {}

void ShelfPacker::resize(int width, int height) {
    width_ = width;
    height_ = height;
}

// The lowest row the rectangle fits in, so short glyphs do not fill tall rows.
ShelfPacker::Shelf* ShelfPacker::bestShelf(int width, int height) {
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_) {
        const bool fits = shelf.height >= height && shelf.used + width <= width_;
        // A row much taller than the rectangle would waste most of its space.
        const bool close = shelf.height <= height + height / 2 + 2;
        if (fits && close && (!best || shelf.height < best->height)) best = &shelf;
    }
    return best;
}

std::optional<PackedSpot> ShelfPacker::place(int width, int height) {
    const int w = width + gap_, h = height + gap_;
    if (w > width_ || h > height_) return std::nullopt;
    Shelf* shelf = bestShelf(w, h);
    if (!shelf) {
        const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
        if (top + h > height_) return std::nullopt;
        shelf = &shelves_.emplace_back(Shelf{top, h, 0});
    }
    const PackedSpot spot{shelf->used, shelf->y};
    shelf->used += w;
    return spot;
}

}  // namespace flagtable
