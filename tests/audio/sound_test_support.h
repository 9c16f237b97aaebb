/*
 * Helpers that turn captured output and the registry into values a test can compare directly. Two
 * of them filter the traces and the logs into lists of strings in the order recorded, and one goes
 * from the registry's tag through a child's name to its AudioSource.
 */
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/soundHandler.h"
#include "audio/soundPlayer.h"
#include "platform/audio_source.h"
#include "platform/runtime.h"
#include "support/test_runtime.h"

namespace flagtable::testing {

// Sound trace lines stamped like the headless runner's output ("%.3f TEXT").
inline std::vector<std::string> soundEvents(const CapturedOutput& output, double from = 0) {
    std::vector<std::string> events;
    for (const auto& line : output.traces) {
        // The small allowance keeps a line whose time falls short of the limit by a rounding
        // error.
        if (line.time + 1e-9 < from || !line.text.starts_with("sound ")) continue;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", line.time);
        events.push_back(stamp + line.text);
    }
    return events;
}

inline std::vector<std::string> logsStartingWith(const CapturedOutput& output,
                                                 std::string_view prefix) {
    std::vector<std::string> found;
    for (const auto& line : output.logs) {
        if (line.text.starts_with(prefix)) found.push_back(line.text);
    }
    return found;
}

// Gives null when the registry, the child or its AudioSource is lacking. The caller does not own
// the result.
inline AudioSource* namedSound(Runtime& runtime, std::string_view name) {
    GameObject* registry = runtime.findWithTag(kSoundHandlerTag);
    GameObject* child = registry ? registry->findChild(name) : nullptr;
    return child ? child->getComponent<AudioSource>() : nullptr;
}

// Somewhere for a test to start frame tasks that are not the sequencer's.
class TaskHost : public Behaviour {};

}  // namespace flagtable::testing
