/*
 * Loads a TrueType file into memory and answers metric, glyph and bitmap queries through
 * stb_truetype. Loading reads the bytes, checks the table directory, then lets the library parse
 * it; a FontFace is built only after all three succeed, so the queries need no state check of
 * their own. Each size-dependent query uses the same em-to-pixel scale, which keeps advances,
 * kerning, boxes and bitmaps of one size consistent.
 */
#include "platform/font_face.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "platform/regular_file.h"

namespace flagtable {
namespace {

// Far above any font we ship; a stray path never pulls gigabytes into memory.
constexpr std::uintmax_t kMaxFontBytes = 32u << 20;

// TrueType numbers are big-endian. The caller must already know that four bytes exist from `at`.
std::uint32_t be32(std::span<const unsigned char> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// stb_truetype trusts the table directory; a truncated file would send it
// reading past the end, so every table must lie inside the file and the ones
// it reads fields from must be long enough.
bool tablesInside(std::span<const unsigned char> data, std::size_t start) {
    if (data.size() < start + 12) return false;
    // The count is a big-endian 16-bit field, and each table has a 16-byte record after the
    // 12-byte header: ten tables need 172 bytes from `start`.
    const std::size_t count = (std::size_t{data[start + 4]} << 8) | data[start + 5];
    if (data.size() < start + 12 + 16 * count) return false;
    // A font with CFF outlines has no loca or glyf, so it finds five of the seven and is refused.
    // An empty glyf is accepted.
    const std::pair<const char*, std::uint32_t> needed[] = {{"cmap", 4}, {"head", 54}, {"hhea", 36},
                                                            {"hmtx", 4}, {"maxp", 6},  {"loca", 2},
                                                            {"glyf", 0}};
    std::size_t found = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = start + 12 + 16 * i;
        // Offsets count from the beginning of the file, not from `start`. Both are widened to 64
        // bits so that their sum cannot wrap around and pass the check.
        const std::uint64_t offset = be32(data, record + 8), length = be32(data, record + 12);
        if (offset + length > data.size()) return false;
        for (const auto& [tag, minimum] : needed) {
            if (std::memcmp(&data[record], tag, 4) != 0) continue;
            if (length < minimum) return false;
            ++found;
        }
    }
    return found >= std::size(needed);
}

}  // namespace

// `info` keeps a pointer into `data`, so the string must not change or move once the library is
// initialised. Holding the Font by unique_ptr lets its owner change while its address stays the
// same.
struct FontFace::Font {
    std::string data;  // as read, kept for stb_truetype, which reads from it
    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(data.data()), data.size()};
    }
    stbtt_fontinfo info{};
    float scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }
};

LoadedFont FontFace::load(const std::filesystem::path& file) {
    FileRead read = readRegularFile(file, kMaxFontBytes);
    if (!read.bytes) return {nullptr, read.reason};
    auto font = std::make_unique<Font>();
    font->data = std::move(*read.bytes);
    // The collection header needs 16 bytes before its first offset can be read.
    const int offset =
        font->data.size() < 16 ? -1 : stbtt_GetFontOffsetForIndex(font->bytes().data(), 0);
    // The order matters: a negative offset must be caught before the cast, and the tables checked
    // before stbtt_InitFont reads them.
    if (offset < 0 || !tablesInside(font->bytes(), static_cast<std::size_t>(offset)) ||
        !stbtt_InitFont(&font->info, font->bytes().data(), offset))
        return {nullptr, "is not a TrueType font, or a damaged one"};
    // The constructor is private, out of reach of make_unique, hence the plain new.
    return {std::unique_ptr<FontFace>(new FontFace(std::move(font))), {}};
}

FontFace::FontFace(std::unique_ptr<Font> font) : font_(std::move(font)) {}

// Defined here because destroying the unique_ptr needs the complete Font, which the header only
// declares.
FontFace::~FontFace() = default;

FontMetrics FontFace::metrics(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
    const float s = font_->scale(pixelSize);
    // The descent is negative, so subtracting it adds its depth: ascent 1000, descent -300 and no
    // gap at scale 0.02 make a line skip of 26 pixels.
    return {ascent * s, descent * s, gap * s, (ascent - descent + gap) * s};
}

int FontFace::glyphIndex(char32_t codePoint) const {
    return stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codePoint));
}

float FontFace::advance(int glyph, float pixelSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font_->info, glyph, &advance, &bearing);
    return advance * font_->scale(pixelSize);
}

float FontFace::kerning(int left, int right, float pixelSize) const {
    return stbtt_GetGlyphKernAdvance(&font_->info, left, right) * font_->scale(pixelSize);
}

bool FontFace::isBlank(int glyph) const {
    return stbtt_IsGlyphEmpty(&font_->info, glyph) != 0;
}

GlyphBox FontFace::box(int glyph, float pixelSize, float shiftX) const {
    const float s = font_->scale(pixelSize);
    GlyphBox b;
    stbtt_GetGlyphBitmapBoxSubpixel(&font_->info, glyph, s, s, shiftX, 0, &b.x0, &b.y0, &b.x1,
                                    &b.y1);
    return b;
}

GlyphBitmap FontFace::rasterize(int glyph, float pixelSize, float shiftX) const {
    GlyphBitmap bitmap{box(glyph, pixelSize, shiftX), {}};
    const int w = bitmap.box.width(), h = bitmap.box.height();
    // A glyph without pixels gives a zero box and no coverage, so callers must allow for an empty
    // bitmap.
    if (w <= 0 || h <= 0) return {};
    bitmap.coverage.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const float s = font_->scale(pixelSize);
    // Scale and shift must match those given to box(), or the outline would not fit the buffer.
    // The stride equals the width, so rows are packed without padding.
    stbtt_MakeGlyphBitmapSubpixel(&font_->info, bitmap.coverage.data(), w, h, w, s, s, shiftX, 0,
                                  glyph);
    return bitmap;
}

}  // namespace flagtable
