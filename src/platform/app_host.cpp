#include "platform/app_host.h"

#include <algorithm>

#include "platform/number_format.h"
#include "platform/object_dump.h"

namespace flagtable {
namespace {

// Frame times add up in floating point: an action at 0.35 s belongs to the
// frame stamped 0.350 even when the sum lands a hair below.
constexpr double kStampTolerance = 1e-9;
// The coming frame's time when the backend's clock decides it.
constexpr double kExpectedFrameTime = kShortestFrameSeconds;

}  // namespace

void applyPreferenceSetting(Preferences& prefs, const std::string& key, const std::string& text) {
    if (const auto i = parseExactNumber<std::int32_t>(text)) {
        prefs.setInt(key, *i);
    } else if (const auto f = parseExactNumber<float>(text);
               f && text.find('.') != std::string::npos) {
        prefs.setFloat(key, *f);
    } else {
        prefs.setString(key, text);
    }
}

AppHost::AppHost(Backend& backend, SceneTable scenes, HostOutput& output, HostOptions options)
    : backend_(backend), output_(output), options_(std::move(options)) {
    // Lines of the load come before the first frame, at time 0; later ones (a save
    // that fails) carry their frame's time, like every other log line.
    auto log = [this](std::string_view text) {
        output_.log(runtime_ ? runtime_->clock().now() : 0, text);
    };
    prefs_ = options_.settingsInMemory ? std::make_unique<Preferences>(log)
                                       : std::make_unique<Preferences>(
                                             backend.preferencesStore(options_.prefsFolder), log);
    for (const auto& [key, value] : options_.sets) applyPreferenceSetting(*prefs_, key, value);
    RuntimeOptions runtimeOptions;
    runtimeOptions.fixedFrameTime = options_.fixedFrameTime;
    runtimeOptions.seed = options_.seed;
    runtimeOptions.assetRoot = options_.assetRoot;
    runtime_ =
        std::make_unique<Runtime>(backend, *prefs_, std::move(scenes), output, runtimeOptions);
    runtime_->setInputHook([this] { applyActionsDue(); });
}

AppHost::~AppHost() = default;

bool AppHost::boot() {
    if (!runtime_->sceneTable().find(options_.startScene)) return false;
    // Every driver reports a missing font at the start, drawing or not.
    runtime_->text().loadFonts();
    runtime_->boot(options_.startScene);
    return true;
}

bool AppHost::frame() {
    const FrameClock& clock = runtime_->clock();
    queueTapsDue(clock.fixedStep() > 0 ? static_cast<double>(clock.frame() + 1) * clock.fixedStep()
                                       : clock.now() + kExpectedFrameTime);
    runtime_->runFrame();
    dumpsDue();
    return !runtime_->quitRequested();
}

double AppHost::secondsUntilDue() const {
    return soonerForScript(runtime_->secondsUntilDue());
}

double AppHost::secondsUntilFrameWanted() const {
    return soonerForScript(runtime_->secondsUntilFrameWanted());
}

double AppHost::soonerForScript(double soonest) const {
    const auto& script = options_.script;
    const std::size_t next = std::min(nextAction_, nextTap_);
    if (next < script.size()) {
        // A frame early: taps are queued in the frame before theirs.
        soonest = std::min(
            soonest, std::max(0.0, script[next].at - kExpectedFrameTime - runtime_->clock().now()));
    }
    return soonest;
}

bool AppHost::due(const ScriptAction& action) const {
    return action.at <= runtime_->clock().now() + kStampTolerance;
}

// Taps and new screen sizes reach the backend before the frame whose time reaches them.
void AppHost::queueTapsDue(double comingTime) {
    const auto& script = options_.script;
    for (; nextTap_ < script.size() && script[nextTap_].at <= comingTime + kStampTolerance;
         ++nextTap_) {
        if (script[nextTap_].kind == ScriptAction::Kind::Tap)
            backend_.queueTap(script[nextTap_].point);
        if (script[nextTap_].kind == ScriptAction::Kind::Resize)
            backend_.resizeScreen(script[nextTap_].size);
    }
}

// Controls are operated in the input phase, after the backend's presses.
void AppHost::applyActionsDue() {
    const auto& script = options_.script;
    for (std::size_t i = nextAction_; i < script.size() && due(script[i]); ++i) {
        const auto kind = script[i].kind;
        if (kind == ScriptAction::Kind::Tap || kind == ScriptAction::Kind::Resize ||
            kind == ScriptAction::Kind::Dump)
            continue;
        if (const std::string refused = applyScriptAction(*runtime_, script[i]); !refused.empty()) {
            output_.problem(refused);
            ++refused_;
        }
    }
}

// Dumps show the state at the end of their frame.
void AppHost::dumpsDue() {
    const auto& script = options_.script;
    for (; nextAction_ < script.size() && due(script[nextAction_]); ++nextAction_) {
        if (script[nextAction_].kind != ScriptAction::Kind::Dump) continue;
        for (const std::string& line : dumpObjects(*runtime_))
            output_.dump(runtime_->clock().now(), line);
    }
}

}  // namespace flagtable
