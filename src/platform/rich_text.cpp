/*
 * Scans the text once from left to right, gathering characters in `pending` and cutting a span
 * where the style changes. A counter holds the bold depth and a stack the colours, so a closing
 * tag brings back the style around it. `flush` must run before either changes, because it gives
 * the gathered text the style in force at that moment.
 */
#include "platform/rich_text.h"

#include <charconv>

namespace flagtable {
namespace {

std::optional<Color> parseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (ec != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
    // Six digits get full alpha: "ff8000" becomes 0xff8000ff, which gives red 1, green 128/255,
    // blue 0 and alpha 1.
    if (hex.size() == 6) value = (value << 8) | 0xffu;
    const auto channel = [&](int shift) {
        return static_cast<float>((value >> shift) & 0xffu) / 255.0f;
    };
    return Color{channel(24), channel(16), channel(8), channel(0)};
}

}  // namespace

std::vector<TextSpan> parseRichText(std::string_view text, bool baseBold) {
    std::vector<TextSpan> spans;
    int boldDepth = 0;
    std::vector<Color> colors;
    std::string pending;
    const auto flush = [&] {
        if (pending.empty()) return;
        TextSpan span{std::move(pending), baseBold || boldDepth > 0, std::nullopt};
        if (!colors.empty()) span.color = colors.back();
        // Joins neighbours of equal style, so "a<b></b>b" gives the single span "ab".
        if (!spans.empty() && spans.back().bold == span.bold && spans.back().color == span.color) {
            spans.back().text += span.text;
        } else {
            spans.push_back(std::move(span));
        }
        // A moved-from string has no specified content, so it must be emptied before it is filled
        // again.
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > 0) {
                    flush();
                    --boldDepth;
                } else if (tag.starts_with("color=#")) {
                    if (auto color = parseHexColor(tag.substr(7))) {
                        flush();
                        colors.push_back(*color);
                    } else {
                        // Nothing was pushed, so the matching "</color>" closes an outer colour
                        // or, if there is none, stays text too.
                        known = false;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, so a tag can still start right after: "<<b>x" gives "<" and
        // then a bold "x".
        pending += text[i++];
    }
    flush();
    return spans;
}

}  // namespace flagtable
