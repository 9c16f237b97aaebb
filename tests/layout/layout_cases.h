#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace flagtable::testing {

// The screens the app is made for, each also turned to portrait, and a small phone.
std::vector<ScreenSize> layoutScreens();

inline const std::array<std::string, 6> kLayoutLanguages{"English",   "Finnish", "Swedish",
                                                         "Norwegian", "Danish",  "French"};

// The longest texts of a language's localization file: six country names, the
// longest first, and the longest capital.
struct LongestNames {
    std::vector<std::string> countries;
    std::string capital;
};
LongestNames longestNames(const std::string& language);

std::string joined(const std::vector<std::string>& lines);

}  // namespace flagtable::testing
