#pragma once

#include <string>

namespace flagtable {

// Shortest text that reads back to the same value: 0.35f gives "0.35", 1.0f gives "1".
std::string formatNumber(float value);
std::string formatNumber(double value);

}  // namespace flagtable
