// Preloaded into the desktop program (LD_PRELOAD): writes the CLOCK_MONOTONIC
// nanoseconds of the first SDL_RenderPresent (or of the one that
// $FLAGTABLE_PRESENT_NUMBER counts to) to $FLAGTABLE_FIRST_PRESENT_FILE,
// so that the time to the first picture can be measured from outside, from
// before the process exists, for any build (no change to the program).
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static std::atomic<int> presents{0};
    static const int wanted = [] {
        const char* number = std::getenv("FLAGTABLE_PRESENT_NUMBER");
        return number ? std::atoi(number) : 1;
    }();
    if (++presents == wanted) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* path = std::getenv("FLAGTABLE_FIRST_PRESENT_FILE")) {
            if (FILE* out = std::fopen(path, "w")) {
                std::fprintf(out, "%lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fclose(out);
            }
        }
    }
    using Present = void (*)(SDL_Renderer*);
    // SDL comes with the desktop module, loaded into a scope of its own that
    // RTLD_NEXT does not search.
    static const auto next = [] {
        void* found = dlsym(RTLD_NEXT, "SDL_RenderPresent");
        if (!found)
            found = dlsym(dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD), "SDL_RenderPresent");
        return reinterpret_cast<Present>(found);
    }();
    if (next) next(renderer);
}
