#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace flagtable {

class AudioDevice;
class VoiceChannels;

// A device open only while its voices use it: the effects' quick one, whose
// audio thread would otherwise wake 21 times a second while only music plays.
// A worker thread of its own opens it when asked and closes it once it has
// gone unused for kIdleSeconds of frame time, so that neither an open
// (milliseconds on a sound server) nor a close (which waits out SDL's audio
// thread) holds up a frame; voices wait in their channels meanwhile and sound
// from its first block. If it cannot be opened, `unavailable` hears why, once,
// on the worker, and no open is tried again. Owned and driven by the main
// thread; the channels must outlive it.
class DeviceOnDemand {
  public:
    static constexpr double kIdleSeconds = 3;
    using Unavailable = std::function<void(const std::string& error)>;

    DeviceOnDemand(const SDL_AudioSpec& wanted, VoiceChannels& channels, Unavailable unavailable);
    // Returns once the device is closed and the worker has ended.
    ~DeviceOnDemand();
    DeviceOnDemand(const DeviceOnDemand&) = delete;
    DeviceOnDemand& operator=(const DeviceOnDemand&) = delete;

    // Opens the device if it is not open; returns at once.
    void request();
    // The frame time: whether a voice uses the device now.
    void advance(double seconds, bool inUse);
    bool isOpen() const { return open_; }

  private:
    void want(bool open);
    void run(std::stop_token stop);
    // Opens and closes the device as wanted until stopped.
    void keepAsWanted(std::stop_token stop);
    std::unique_ptr<AudioDevice> openDevice();

    const SDL_AudioSpec wanted_;
    VoiceChannels& channels_;
    const Unavailable unavailable_;
    double idleSeconds_ = 0;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool wantOpen_ = false;
    bool failed_ = false;
    std::atomic<bool> open_ = false;
    std::jthread worker_;  // last: it starts with every other member made
};

}  // namespace flagtable
