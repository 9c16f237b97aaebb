/*
 * Plays the app frame by frame under random input until enough questions have been asked or
 * something has failed, and fills in a report. Each step skips idle play time, queues input, runs
 * one frame, gathers failures from the checker, the output and the settings store, and then counts
 * questions. Control actions come in the middle of the frame, through the input hook. The question
 * count also decides when memory is sampled, and growth is judged once at the end.
 */
#include "soak/soak_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "globe/cameraController.h"
#include "platform/app_host.h"
#include "scenes/scene_table.h"
#include "soak/invariant_checker.h"
#include "soak/soak_backend.h"
#include "soak/soak_output.h"

namespace flagtable::soak {
namespace {

// The play time is skipped up to this long before its end: past the music's fade lead.
constexpr float kPlayTimeLeft = 6;
// A stuck app: this many simulated seconds without a new question fail the run.
constexpr double kLongestQuestionGap = 900;
// A target, not a limit: 300 questions give a step of 300 / 40 = 7 and up to 43 samples, fewer
// when flag reveals are sparse.
constexpr std::uint64_t kSamplesWanted = 40;
constexpr std::uint64_t kPeakMark = 1000;
constexpr double kWarmUpShare = 0.25;

// Skips the play clock on to its last seconds; returns the time skipped.
double fastForwardPlayTime(cameraController* controller) {
    // Leaves the clock alone when there is no controller, when it is paused or while miniTimer is
    // set.
    if (!controller || controller->timerPause || controller->miniTimer) return 0;
    // With bigTimer at 60 the target is 54: a clock at 10 skips 44 seconds, one at 55 stays. The
    // clock is never set back.
    const float to = controller->bigTimer - kPlayTimeLeft;
    if (controller->bigTime >= to) return 0;
    const double skipped = to - controller->bigTime;
    controller->bigTime = to;
    return skipped;
}

class Soak {
  public:
    explicit Soak(const SoakOptions& options)
        : options_(options),
          backend_(options.fps, {1280, 720}),
          app_(backend_, buildSceneTable(), output_, hostOptions()),
          monkey_(options.seed),
          sampleEvery_(std::max<std::uint64_t>(1, options.questions / kSamplesWanted)) {
        // The hook keeps a pointer to this object, so a Soak must stay where it was built.
        app_.runtime().setInputHook([this] { monkey_.inInputPhase(app_.runtime()); });
    }

    SoakReport run() {
        const auto began = std::chrono::steady_clock::now();
        app_.boot();
        while (report_.questions() < options_.questions && report_.failures.empty()) step();
        report_.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        report_.peakResidentAtEnd = measureMemory().peakResidentBytes;
        report_.invariantChecks = checker_.checksRun() + backend_.store().savesChecked();
        report_.settingsSavesChecked = backend_.store().savesChecked();
        report_.actions = monkey_.counts();
        report_.samples = sampler_.samples();
        // Also judged when the run stopped early, so a memory finding can join the failure that
        // ended it.
        for (const std::string& grown : sampler_.growth(kWarmUpShare))
            report_.failures.push_back("memory: " + grown);
        return report_;
    }

  private:
    HostOptions hostOptions() const {
        HostOptions host;
        host.seed = options_.seed;
        host.fixedFrameTime = backend_.frameTime();
        host.prefsFolder = options_.prefsFolder;
        return host;
    }

    void step() {
        report_.skippedSeconds += fastForwardPlayTime(checker_.controller());
        monkey_.beforeFrame(backend_);
        app_.frame();
        // The frame count and time are updated before any failure is collected, because
        // collectFailures prints both.
        ++report_.frames;
        report_.frameSeconds = app_.runtime().clock().now();
        collectFailures(checker_.check(app_.runtime()));
        // Swaps in an empty list, so each line of trouble is reported in one frame only.
        collectFailures(std::exchange(output_.trouble, {}));
        collectFailures(backend_.store().takeFailures());
        countQuestions();
    }

    void collectFailures(const std::vector<std::string>& found) {
        char where[96];
        // A long scene name is cut to fit the buffer.
        std::snprintf(where, sizeof where,
                      "frame %llu (%.3f s, %s): ", static_cast<unsigned long long>(report_.frames),
                      report_.frameSeconds, app_.runtime().activeSceneName().c_str());
        for (const std::string& failure : found) report_.failures.push_back(where + failure);
    }

    void countQuestions() {
        // Taken before the quiz total is refreshed, so that a new question of either kind shows as
        // a change below.
        const std::uint64_t before = report_.questions();
        report_.quizQuestions = output_.quizQuestions;
        cameraController* controller = checker_.controller();
        const int stage = controller ? controller->clickAmount : 0;
        // A flag reveal is the step from stage 1 to 2 of one controller. A different pointer means
        // another controller, whose stage says nothing about the last one's.
        if (controller == lastController_ && lastStage_ == 1 && stage == 2) {
            ++report_.flagQuestions;
            if (report_.questions() >= nextSample_) sample();
        }
        lastController_ = controller;
        lastStage_ = stage;
        if (report_.questions() != before) lastQuestionAt_ = report_.frameSeconds;
        // Tests for crossing the mark, not equality: a quiz and a flag question in one frame can
        // take the count from 999 to 1001.
        if (before < kPeakMark && report_.questions() >= kPeakMark)
            report_.peakResidentAt1000 = measureMemory().peakResidentBytes;
        // Measured in frame time, so skipped play time does not count towards the gap: at 30 fps
        // it takes 27000 frames.
        if (report_.frameSeconds - lastQuestionAt_ > kLongestQuestionGap)
            collectFailures({"no question for " + std::to_string(kLongestQuestionGap) + " s"});
    }

    // At a flag question's first stage: the same scene and moment each time.
    void sample() {
        sampler_.add({report_.questions(), checker_.liveObjects(), checker_.liveComponents(),
                      measureMemory()});
        // Counted from the actual question number: a sample at 12 with a step of 7 puts the next
        // at 19 or later.
        nextSample_ = report_.questions() + sampleEvery_;
    }

    // Members are built in this order: app_ takes backend_ and output_ by name, and hostOptions
    // reads options_ and backend_, so these must stay above it.
    SoakOptions options_;
    SoakBackend backend_;
    SoakOutput output_;
    AppHost app_;
    Monkey monkey_;
    InvariantChecker checker_;
    MemorySampler sampler_;
    SoakReport report_;
    std::uint64_t sampleEvery_;
    std::uint64_t nextSample_ = 0;
    cameraController* lastController_ = nullptr;
    int lastStage_ = 0;
    double lastQuestionAt_ = 0;
};

}  // namespace

SoakReport runSoak(const SoakOptions& options) {
    return Soak(options).run();
}

}  // namespace flagtable::soak
