#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/shelf_packer.h"

namespace flagtable {

class FontFace;

// A glyph drawn at one size with the pen at one of the subpixel steps.
struct GlyphKey {
    const FontFace* face = nullptr;
    int pixelSize = 0;
    int glyph = 0;
    int subpixel = 0;
    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const;
};

// Pixels of the atlas, row 0 at the top.
struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

// One 8-bit coverage texture holding every glyph the runtime has drawn. It
// doubles its sides up to the largest size; when even that is full it starts
// over empty under a new generation, and whatever points into the old one must
// be laid out again.
class GlyphAtlas {
  public:
    explicit GlyphAtlas(int size = 1024, int largestSize = 2048);

    const AtlasRect* find(const GlyphKey& key) const;
    // Copies a coverage bitmap in, rows top to bottom; nothing when it is
    // larger than the largest atlas.
    std::optional<AtlasRect> add(const GlyphKey& key, int width, int height,
                                 std::span<const std::uint8_t> coverage);

    int width() const { return size_; }
    int height() const { return size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Changes with every change to the pixels or the size.
    std::uint64_t version() const { return version_; }
    std::uint64_t generation() const { return generation_; }
    // What changed since the last call, for a backend to upload; nothing when
    // nothing did.
    std::optional<AtlasRect> takeDirty() { return std::exchange(dirty_, std::nullopt); }

  private:
    std::optional<PackedSpot> place(int width, int height);
    void grow();
    void restart();
    void markDirty(const AtlasRect& rect);

    int size_;
    int largestSize_;
    ShelfPacker packer_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<GlyphKey, AtlasRect, GlyphKeyHash> glyphs_;
    std::optional<AtlasRect> dirty_;
    std::uint64_t version_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace flagtable
