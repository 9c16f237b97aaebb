#pragma once

namespace flagtable {

// On a machine without a sound device the system's sound library prints its own
// lines of errors while the device is looked for; the backend says it once, in
// its own words. Call before the audio subsystem starts.
void quietSoundLibraryErrors();

}  // namespace flagtable
