/*
 * Plays clips through the page's script while keeping a C++ account of where each voice is.
 * WebAudio holds one entry per file name; a WebVoice sends its play, stop and settings to the page
 * under its id and repeats the timing to a VoiceClock, which answers position() and playing() from
 * the audio time alone. For a clip still being fetched only the clock starts, and fileArrived()
 * later decodes the clip and lets the waiting voices begin to sound.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/vorbis_decoder.h"
#include "platform/web/voice_clock.h"

namespace flagtable {
namespace {

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(int, ft_make_buffer, (const float* samples, int channels, int frames, int rate),
      { return flagtableWeb.makeBuffer(samples, channels, frames, rate); });
EM_JS(void, ft_voice_play, (int id, int buffer, double from, double volume, double pitch, int loop),
      { flagtableWeb.play(id, buffer, from, volume, pitch, loop); });
EM_JS(void, ft_voice_set, (int id, double volume, double pitch, int loop),
      { flagtableWeb.set(id, volume, pitch, loop); });
EM_JS(void, ft_voice_stop, (int id), { flagtableWeb.stop(id); });
EM_JS(void, ft_voice_release, (int id), { flagtableWeb.release(id); });
EM_JS(double, ft_audio_time, (),
      { return flagtableWeb.audio ? flagtableWeb.audio.currentTime : 0; });
EM_JS(int, ft_asset_fetching, (const char* file), { return flagtableWeb.fetching(UTF8ToString(file)); });
// clang-format on

class WebVoice : public AudioVoice, public WebAudio::ClipListener {
  public:
    WebVoice(WebAudio& audio, std::string file, int id)
        : audio_(audio), file_(std::move(file)), id_(id) {
        audio_.listen(this);
    }
    // Uses audio_, so the WebAudio has to outlive its voices.
    ~WebVoice() override {
        audio_.unlisten(this);
        ft_voice_release(id_);
    }

    void play(float fromSeconds) override {
        const WebAudio::Clip& clip = audio_.clip(file_);
        // While the clip is being fetched its length stays unset, which the clock counts as
        // playing; passing on the placeholder 0 would end the voice at once.
        if (!clip.fetching) clock_.setLength(clip.seconds);
        clock_.start(WebAudio::now(), fromSeconds);
        if (clip.buffer >= 0 && clock_.playing(WebAudio::now()))
            ft_voice_play(id_, clip.buffer, fromSeconds, volume_, pitch_, loop_);
    }
    void clipArrived(const std::string& file) override {
        if (file != file_) return;
        const WebAudio::Clip& clip = audio_.clip(file_);
        // The length goes in first because playing() and position() depend on it. A voice started
        // from 1 s at clock time 10 whose clip arrives at 13 is heard from 4 s at pitch 1, or not
        // at all if the clip is 3 s long and not looping.
        clock_.setLength(clip.seconds);
        const double now = WebAudio::now();
        if (clip.buffer >= 0 && clock_.playing(now))
            ft_voice_play(id_, clip.buffer, clock_.position(now), volume_, pitch_, loop_);
    }
    void stop() override {
        ft_voice_stop(id_);
        clock_.stop();
    }
    void setVolume(float volume) override {
        volume_ = volume;
        update();
    }
    void setPitch(float pitch) override {
        pitch_ = std::abs(pitch);
        // The clock and the page need the same pitch, or position() drifts away from what is
        // heard.
        clock_.setPitch(WebAudio::now(), pitch_);
        update();
    }
    void setLoop(bool loop) override {
        loop_ = loop;
        clock_.setLoop(WebAudio::now(), loop_);
        update();
    }
    float position() const override { return static_cast<float>(clock_.position(WebAudio::now())); }
    bool playing() const override { return clock_.playing(WebAudio::now()); }

  private:
    void update() { ft_voice_set(id_, volume_, pitch_, loop_); }

    WebAudio& audio_;
    std::string file_;
    int id_;
    VoiceClock clock_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
};

}  // namespace

double WebAudio::now() {
    return ft_audio_time();
}

std::unique_ptr<AudioVoice> WebAudio::createVoice(const std::string& clipFile) {
    return std::make_unique<WebVoice>(*this, clipFile, nextVoice_++);
}

const WebAudio::Clip& WebAudio::clip(const std::string& file) {
    auto [it, fresh] = clips_.try_emplace(file);
    // An entry is looked up once, even if its decoding failed. An empty name keeps the defaults,
    // no buffer and length 0, so a voice for it does not count as playing.
    if (!fresh || file.empty()) return it->second;
    it->second.fetching = ft_asset_fetching(file.c_str()) != 0;
    if (!it->second.fetching) decode(file, it->second);
    return it->second;
}

void WebAudio::fileArrived(const std::string& file) {
    const auto it = clips_.find(file);
    if (it == clips_.end() || !it->second.fetching) return;
    it->second.fetching = false;
    // Decoded before the listeners are told, since they read the clip at once. A failed clip is
    // announced too, and its length of 0 ends the waiting voices.
    decode(file, it->second);
    // A copy: a listener may go away while it hears.
    for (ClipListener* listener : std::vector(listeners_)) listener->clipArrived(file);
}

void WebAudio::unlisten(ClipListener* listener) {
    std::erase(listeners_, listener);
}

void WebAudio::decode(const std::string& file, Clip& clip) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const DecodedPcm<float> pcm = decodeVorbisFloat(bytes);
    if (pcm.outcome == DecodeOutcome::Failed) {
        std::fprintf(stderr, "flagtable: cannot play %s: %s\n", file.c_str(), pcm.message.c_str());
        return;
    }
    clip.seconds = static_cast<double>(pcm.frames()) / pcm.sampleRate;
    clip.buffer = ft_make_buffer(pcm.samples.data(), pcm.channels, static_cast<int>(pcm.frames()),
                                 pcm.sampleRate);
}

}  // namespace flagtable
