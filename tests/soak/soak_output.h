#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_output.h"

namespace flagtable::soak {

// Keeps no lines, only what the soak needs from them: the quiz questions
// asked and every log line that tells of trouble.
class SoakOutput : public HostOutput {
  public:
    void log(double, std::string_view text) override {
        if (text.starts_with("Victory Number:")) ++quizQuestions;
        for (std::string_view sign : kTroubleSigns) {
            if (text.starts_with(sign)) trouble.emplace_back(text);
        }
    }
    void trace(double, std::string_view) override {}
    void dump(double, std::string_view) override {}
    void problem(std::string_view text) override { trouble.emplace_back(text); }

    std::uint64_t quizQuestions = 0;
    std::vector<std::string> trouble;

  private:
    // The beginnings of the app's log lines that report something gone wrong.
    static constexpr std::array<std::string_view, 13> kTroubleSigns = {
        "A frame task",  "No scene",         "No operation",   "Missing",    "Cannot load",
        "Settings file", "Preference ",      "Could not save", "Refused an", "No sound found",
        "The world map", "Language button:", "Text asset"};
};

}  // namespace flagtable::soak
