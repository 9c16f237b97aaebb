#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "soak/memory_sampler.h"
#include "soak/monkey.h"

namespace flagtable::soak {

struct SoakOptions {
    std::uint64_t questions = 300;
    std::uint64_t seed = 1;
    double fps = 30;
    // A fresh, empty folder: the settings of a new install.
    std::filesystem::path prefsFolder;
};

struct SoakReport {
    std::uint64_t flagQuestions = 0;
    std::uint64_t quizQuestions = 0;
    std::uint64_t frames = 0;
    double frameSeconds = 0;    // simulated time the frames ran
    double skippedSeconds = 0;  // play time fast-forwarded between questions
    double wallSeconds = 0;
    std::size_t peakResidentAt1000 = 0;
    std::size_t peakResidentAtEnd = 0;
    std::uint64_t invariantChecks = 0;
    std::uint64_t settingsSavesChecked = 0;
    Monkey::Counts actions;
    std::vector<MemorySampler::Sample> samples;
    std::vector<std::string> failures;

    std::uint64_t questions() const { return flagQuestions + quizQuestions; }
};

// The real scenes from a fresh install under the monkey, frame by frame at a
// fixed step, with the invariants checked after every frame, until that many
// questions (flag reveals and quiz questions) have been asked or something
// failed. The play time before each question is fast-forwarded to its last
// seconds, so that the time-up music fade still runs.
SoakReport runSoak(const SoakOptions& options);

}  // namespace flagtable::soak
