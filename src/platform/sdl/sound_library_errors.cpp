#include "platform/sdl/sound_library_errors.h"

#include <dlfcn.h>

namespace flagtable {
namespace {

// The sound library's error handler: (file, line, function, error, format, ...).
extern "C" void ignoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

}  // namespace

void quietSoundLibraryErrors() {
    // Looked up at run time: SDL opens the library itself, and a machine may lack it.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(ignoreSoundLibraryError);
    // Kept open: the handler must stay in place while SDL uses the library.
}

}  // namespace flagtable
