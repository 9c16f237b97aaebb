/*
 * Stands in for a screen and a sound card: it hands out queued taps, counts the frames it is given
 * and moves sounds along by simulated seconds. A voice enters itself in the backend's voices_ list
 * when made and leaves it when destroyed, and advanceMedia walks that list. The list holds bare
 * pointers while the caller of createVoice owns the voice, so a voice must be destroyed before its
 * backend.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include "platform/media_probe.h"
#include "platform/posix/asset_root.h"
#include "platform/posix/file_preferences_store.h"

namespace flagtable {

class HeadlessVoice : public AudioVoice {
  public:
    HeadlessVoice(HeadlessBackend& backend, std::optional<double> length)
        : backend_(backend), length_(length) {
        backend_.voices_.push_back(this);
    }
    ~HeadlessVoice() override { std::erase(backend_.voices_, this); }

    void play(float fromSeconds) override {
        // A negative start counts as 0. A start at or past a known length does not play, even when
        // looping: 2.0 in a 2-second clip stays silent.
        position_ = std::max(0.0, static_cast<double>(fromSeconds));
        playing_ = !length_ || position_ < *length_;
    }
    void stop() override {
        playing_ = false;
        position_ = 0;
    }
    void setVolume(float) override {}
    void setPitch(float pitch) override { pitch_ = pitch; }
    void setLoop(bool loop) override { loop_ = loop; }
    float position() const override { return static_cast<float>(position_); }
    bool playing() const override { return playing_; }

    void advance(double seconds) {
        if (!playing_) return;
        // The absolute value lets a voice with a negative pitch move forward too.
        position_ += seconds * std::abs(pitch_);
        if (!length_ || position_ < *length_) return;
        // A 2-second loop at 1.5 moved on by 1 reaches 2.5 and wraps to 0.5. A zero length takes
        // the other branch, because fmod by 0 gives NaN.
        if (loop_ && *length_ > 0) {
            position_ = std::fmod(position_, *length_);
        } else {
            playing_ = false;
            position_ = 0;
        }
    }

  private:
    HeadlessBackend& backend_;
    std::optional<double> length_;  // unknown clips play on without end
    double position_ = 0;
    float pitch_ = 1;
    bool loop_ = false;
    bool playing_ = false;
};

// A rate of 0 or less becomes 60, so frameTime never divides by zero.
HeadlessBackend::HeadlessBackend(double framesPerSecond, ScreenSize screen)
    : framesPerSecond_(framesPerSecond > 0 ? framesPerSecond : 60), screen_(screen) {}

HeadlessBackend::~HeadlessBackend() = default;

InputFrame HeadlessBackend::pollInput() {
    InputFrame frame;
    if (queuedTap_) {
        // Emptying the queue makes the press last a single frame, while pointer_ keeps the tap's
        // place for later frames. A second queueTap before this poll replaces the first.
        pointer_ = *std::exchange(queuedTap_, std::nullopt);
        frame.pressBegan = frame.pressed = true;
    }
    frame.pointer = pointer_;
    return frame;
}

std::unique_ptr<AudioVoice> HeadlessBackend::createVoice(const std::string& clipFile) {
    std::optional<double> length;
    if (!clipFile.empty()) {
        length = oggVorbisDurationSeconds(clipFile);
        if (!length)
            std::cerr << "flagtable: " << clipFile
                      << ": no length (not a whole Ogg Vorbis file); it plays without end\n";
    }
    return std::make_unique<HeadlessVoice>(*this, length);
}

std::optional<ImageInfo> HeadlessBackend::probeImage(const std::string& file) {
    const auto size = pngSize(file);
    if (!size) return std::nullopt;
    return ImageInfo{static_cast<int>(size->width), static_cast<int>(size->height)};
}

void HeadlessBackend::render(const DrawList& list) {
    ++framesRendered_;
    if (keepDrawLists_) lastDrawList_ = list;
}

std::filesystem::path HeadlessBackend::assetRoot() const {
    return assetRootBesideProgram();
}

std::unique_ptr<PreferencesStore> HeadlessBackend::preferencesStore(
    const std::optional<std::filesystem::path>& folder) {
    return std::make_unique<FilePreferencesStore>(
        folder.value_or(FilePreferencesStore::defaultFolder()) / FilePreferencesStore::kFileName);
}

void HeadlessBackend::advanceMedia(double seconds) {
    for (HeadlessVoice* voice : voices_) voice->advance(seconds);
}

}  // namespace flagtable
