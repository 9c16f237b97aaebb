#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace flagtable {

// A stretch of text in one style.
struct TextSpan {
    std::string text;
    bool bold = false;
    std::optional<Color> color;  // none: the label's own colour
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Splits text marked with <b>...</b> and <color=#RRGGBB[AA]>...</color> into
// spans; tags nest, and anything that is no such tag stays text.
std::vector<TextSpan> parseRichText(std::string_view text, bool baseBold);

}  // namespace flagtable
