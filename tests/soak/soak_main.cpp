// The monkey soak: `flagtable_soak [--questions N] [--seed N] [--fps F]`
// plays the real scenes from a fresh install under a seeded stream of taps,
// clicks, slider moves, language presses and scene changes, checks the
// invariants after every frame, and prints its figures; the exit status is 1
// on any failure.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/number_format.h"
#include "soak/soak_run.h"

namespace {

using flagtable::soak::SoakOptions;
using flagtable::soak::SoakReport;

// Reads name and value pairs over the defaults, so no arguments give a default run and a repeated
// option takes its last value. An unknown name or a value out of range gives nullopt, which main
// answers with the usage line.
std::optional<SoakOptions> parseOptions(const std::vector<std::string>& args) {
    SoakOptions options;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& value = args[i + 1];
        // Both readings are tried on each value, and the option's name decides which one counts.
        const auto whole = flagtable::parseExactNumber<std::uint64_t>(value);
        const auto number = flagtable::parseExactNumber<double>(value);
        if (args[i] == "--questions" && whole && *whole > 0) {
            options.questions = *whole;
        } else if (args[i] == "--seed" && whole) {
            options.seed = *whole;
        } else if (args[i] == "--fps" && number && *number >= 1 && *number <= 240) {
            options.fps = *number;
        } else {
            return std::nullopt;
        }
    }
    // An odd count means a last option without its value. In "--seed 5 --fps" the loop reads the
    // first pair and stops before "--fps", which is caught here.
    if (args.size() % 2 != 0) return std::nullopt;
    return options;
}

// A new folder in memory where there is one: the settings are saved often.
std::filesystem::path freshFolder() {
    const std::filesystem::path shm = "/dev/shm";
    const auto base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    // mkdtemp writes the name it chose over the six X's, which must end the string, so the buffer
    // has to be writable. The folder is newly made under a unique name, so soaks running side by
    // side do not share settings.
    std::string pattern = (base / "flagtable-soak-XXXXXX").string();
    // An empty path stands for failure; main checks for it before the run starts.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

double mebibytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1 << 20);
}

// Prints the figures first and the failures last. The casts to unsigned long long are needed
// because %llu must match its argument exactly, while std::uint64_t is a different type on some
// platforms.
void print(const SoakOptions& options, const SoakReport& r) {
    std::printf("soak: seed %llu, %llu questions (%llu flag reveals, %llu quiz questions)\n",
                static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(r.questions()),
                static_cast<unsigned long long>(r.flagQuestions),
                static_cast<unsigned long long>(r.quizQuestions));
    std::printf(
        "soak: %llu frames at 1/%g s: %.0f s simulated (%.0f s of frames, %.0f s of play "
        "time fast-forwarded), %.1f s wall\n",
        static_cast<unsigned long long>(r.frames), options.fps, r.frameSeconds + r.skippedSeconds,
        r.frameSeconds, r.skippedSeconds, r.wallSeconds);
    const auto& a = r.actions;
    std::printf(
        "soak: %llu taps, %llu clicks, %llu toggles, %llu slider moves, %llu language "
        "presses, %llu scene changes, %llu resizes (%llu refused)\n",
        static_cast<unsigned long long>(a.taps), static_cast<unsigned long long>(a.clicks),
        static_cast<unsigned long long>(a.toggles), static_cast<unsigned long long>(a.sliderMoves),
        static_cast<unsigned long long>(a.languagePresses),
        static_cast<unsigned long long>(a.sceneChanges), static_cast<unsigned long long>(a.resizes),
        static_cast<unsigned long long>(a.refused));
    std::printf("soak: %llu invariant checks (%llu settings files parsed after their save)\n",
                static_cast<unsigned long long>(r.invariantChecks),
                static_cast<unsigned long long>(r.settingsSavesChecked));
    // A run that fails before its first flag reveal has no samples, and front() and back() must
    // not be called on an empty vector.
    if (!r.samples.empty()) {
        const auto& first = r.samples.front();
        const auto& last = r.samples.back();
        std::printf(
            "soak: %zu memory samples; first (question %llu) %zu objects, heap %.1f MiB, "
            "RSS %.1f MiB; last (question %llu) %zu objects, heap %.1f MiB, RSS %.1f MiB\n",
            r.samples.size(), static_cast<unsigned long long>(first.questions), first.objects,
            mebibytes(first.memory.heapBytes), mebibytes(first.memory.residentBytes),
            static_cast<unsigned long long>(last.questions), last.objects,
            mebibytes(last.memory.heapBytes), mebibytes(last.memory.residentBytes));
    }
    // The whole series shows a climb or a spike that the first and last samples alone would not.
    std::printf("soak: heap/RSS MiB by sample:");
    for (const auto& sample : r.samples)
        std::printf(" %.1f/%.1f", mebibytes(sample.memory.heapBytes),
                    mebibytes(sample.memory.residentBytes));
    std::printf("\n");
    // Stays 0 when the run ends short of 1000 questions, as it does with the default of 300.
    if (r.peakResidentAt1000 > 0)
        std::printf("soak: peak RSS %.1f MiB at 1000 questions\n", mebibytes(r.peakResidentAt1000));
    std::printf("soak: peak RSS %.1f MiB at the end\n", mebibytes(r.peakResidentAtEnd));
    for (const std::string& failure : r.failures) std::printf("soak: FAILED %s\n", failure.c_str());
    if (r.failures.empty()) std::printf("soak: no findings\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The two pointers are taken as a range, which leaves out the program's name in argv[0].
    auto options = parseOptions({argv + 1, argv + argc});
    if (!options) {
        std::fprintf(stderr, "usage: flagtable_soak [--questions N] [--seed N] [--fps F]\n");
        // Status 2 tells a run that never started from status 1, a run that found failures.
        return 2;
    }
    options->prefsFolder = freshFolder();
    if (options->prefsFolder.empty()) {
        std::perror("flagtable_soak: no fresh settings folder");
        return 2;
    }
    const SoakReport report = flagtable::soak::runSoak(*options);
    // The soak object is destroyed before runSoak returns, so the app is gone by the time its
    // settings folder is removed. The report holds its own copies, so printing it afterwards needs
    // nothing from the folder.
    std::filesystem::remove_all(options->prefsFolder);
    print(*options, report);
    return report.failures.empty() ? 0 : 1;
}
