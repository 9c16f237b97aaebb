#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/font_set.h"
#include "platform/glyph_atlas.h"
#include "platform/text_layout.h"

namespace flagtable {

struct TextLayoutRequestHash {
    std::size_t operator()(const TextLayoutRequest& request) const;
};

// Lays labels' text out glyph by glyph from the shipped fonts, drawing the
// glyphs into one atlas. Layouts are kept by everything that shapes them, so
// unchanged text costs a look-up; those no frame has asked for in a while are
// let go, and those pointing into an atlas that has since started over are
// laid out again.
class Typesetter {
  public:
    using LogFn = std::function<void(std::string_view)>;
    Typesetter(std::filesystem::path fontFolder, LogFn log, int atlasSize = 1024,
               int largestAtlasSize = 2048);

    std::shared_ptr<const TextLayout> layout(const TextLayoutRequest& request);
    // Loads the fonts now, logging any that is missing or damaged.
    void loadFonts() { fonts_.loadAll(); }
    // Called once per built frame.
    void endFrame();
    GlyphAtlas& atlas() { return atlas_; }

  private:
    struct Entry {
        std::shared_ptr<const TextLayout> layout;
        std::uint64_t lastUsed = 0;
    };
    TextLayout build(const TextLayoutRequest& request);

    FontSet fonts_;
    GlyphAtlas atlas_;
    std::unordered_map<TextLayoutRequest, Entry, TextLayoutRequestHash> cache_;
    std::uint64_t frame_ = 0;
};

}  // namespace flagtable
