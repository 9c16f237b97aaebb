/*
 * The main thread states whether it wants the device through wantOpen_, and a worker makes it so.
 * request and advance change that flag under the mutex; keepAsWanted sleeps until it disagrees
 * with the device it holds. That device is a local of the worker, so no other thread touches it,
 * and open_ shows its state outside.
 */
#include "platform/sdl/device_on_demand.h"

#include <SDL_thread.h>

#include "platform/sdl/audio_device.h"

namespace flagtable {

DeviceOnDemand::DeviceOnDemand(const SDL_AudioSpec& wanted, VoiceChannels& channels,
                               Unavailable unavailable)
    : wanted_(wanted),
      channels_(channels),
      unavailable_(std::move(unavailable)),
      worker_([this](std::stop_token stop) { run(stop); }) {}

// worker_, declared last, is destroyed first: a jthread asks its thread to stop and joins it while
// the mutex and condition still exist.
DeviceOnDemand::~DeviceOnDemand() = default;

void DeviceOnDemand::request() {
    idleSeconds_ = 0;
    want(true);
}

void DeviceOnDemand::advance(double seconds, bool inUse) {
    idleSeconds_ = inUse ? 0 : idleSeconds_ + seconds;
    if (idleSeconds_ >= kIdleSeconds) want(false);
}

void DeviceOnDemand::want(bool open) {
    std::lock_guard lock(mutex_);
    if (wantOpen_ == open) return;
    wantOpen_ = open;
    changed_.notify_one();
}

void DeviceOnDemand::run(std::stop_token stop) {
    keepAsWanted(stop);
    // SDL keeps its error text per thread and frees it itself only on threads it started.
    SDL_TLSCleanup();
}

void DeviceOnDemand::keepAsWanted(std::stop_token stop) {
    std::unique_ptr<AudioDevice> device;
    for (;;) {
        bool open = false;
        {
            std::unique_lock lock(mutex_);
            // After a failed open the flag still asks for a device; without failed_ here the
            // worker would retry without end.
            const bool changed = changed_.wait(
                lock, stop, [&] { return !failed_ && wantOpen_ != (device != nullptr); });
            if (!changed || stop.stop_requested()) return;
            open = wantOpen_;
        }
        // Opened and closed without the lock: the main thread never waits for either.
        if (open) {
            device = openDevice();
        } else {
            device.reset();
        }
        open_ = device != nullptr;
    }
}

std::unique_ptr<AudioDevice> DeviceOnDemand::openDevice() {
    std::string error;
    auto device = AudioDevice::open(wanted_, 0, channels_, error);
    if (!device) {
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
        }
        // Called with the mutex released, so a slow callback does not block want on the main
        // thread.
        unavailable_(error);
    }
    return device;
}

}  // namespace flagtable
