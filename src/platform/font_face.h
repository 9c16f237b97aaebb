#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace flagtable {

// Vertical metrics in pixels at one size; the descent is negative.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineGap = 0;
    float lineSkip = 0;  // ascent - descent + gap
};

// A glyph's pixel box around the pen: x to the right, y down from the baseline.
struct GlyphBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// A glyph's coverage, one byte a pixel, rows top to bottom, placed by its box.
struct GlyphBitmap {
    GlyphBox box;
    std::vector<std::uint8_t> coverage;
};

class FontFace;

struct LoadedFont {
    std::unique_ptr<FontFace> face;
    std::string error;  // why there is no face, after the file's name: "is missing"
};

// One TrueType file, read whole into memory. Sizes are em sizes in pixels, as
// font sizes go, not the height from ascent to descent.
class FontFace {
  public:
    static LoadedFont load(const std::filesystem::path& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FontMetrics metrics(float pixelSize) const;
    // 0, the font's .notdef glyph, for characters the font lacks.
    int glyphIndex(char32_t codePoint) const;
    float advance(int glyph, float pixelSize) const;
    float kerning(int left, int right, float pixelSize) const;
    // A glyph with no outline, such as a space.
    bool isBlank(int glyph) const;
    // The box of the pixels the glyph touches when the pen sits shiftX pixels
    // right of a pixel boundary.
    GlyphBox box(int glyph, float pixelSize, float shiftX) const;
    GlyphBitmap rasterize(int glyph, float pixelSize, float shiftX) const;

  private:
    struct Font;
    explicit FontFace(std::unique_ptr<Font> font);
    std::unique_ptr<Font> font_;
};

}  // namespace flagtable
