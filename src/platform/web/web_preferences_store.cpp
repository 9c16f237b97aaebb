#include "platform/web/web_preferences_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace flagtable {
namespace {

// Storage can be switched off or full; every call says so instead of throwing.

// JavaScript, which clang-format would take for C++.
// clang-format off
// The stored text (malloc'ed, its length in *size); null when there is none,
// with *failed set when reading threw.
EM_JS(char*, ft_storage_get, (const char* key, int* size, int* failed), {
    try {
        const text = localStorage.getItem(UTF8ToString(key));
        if (text === null) return 0;
        const bytes = lengthBytesUTF8(text);
        const out = _malloc(bytes + 1);
        stringToUTF8(text, out, bytes + 1);
        HEAP32[size >> 2] = bytes;
        return out;
    } catch (e) {
        HEAP32[failed >> 2] = 1;
        return 0;
    }
});

// Null on success, else the error's text (malloc'ed).
EM_JS(char*, ft_storage_set, (const char* key, const char* text, int size), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(text, size));
        return 0;
    } catch (e) {
        return flagtableWeb.newString(String(e));
    }
});

EM_JS(int, ft_storage_move, (const char* from, const char* to), {
    try {
        const text = localStorage.getItem(UTF8ToString(from));
        if (text === null) return 0;
        localStorage.setItem(UTF8ToString(to), text);
        localStorage.removeItem(UTF8ToString(from));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

PreferencesStore::Loaded WebPreferencesStore::load() {
    int size = 0, failed = 0;
    const std::unique_ptr<char, FreeDeleter> text(ft_storage_get(key_.c_str(), &size, &failed));
    Loaded loaded;
    if (failed) {
        loaded.unreadable = true;
        loaded.reason = "the browser's storage could not be read";
    } else if (text) {
        loaded.text = std::string(text.get(), static_cast<std::size_t>(size));
    }
    return loaded;
}

bool WebPreferencesStore::save(std::string_view text, std::string& error) {
    const std::string copy(text);
    const std::unique_ptr<char, FreeDeleter> failure(
        ft_storage_set(key_.c_str(), copy.c_str(), static_cast<int>(copy.size())));
    if (!failure) return true;
    error = std::string("localStorage: ") + failure.get();
    return false;
}

std::optional<std::string> WebPreferencesStore::keepDamaged() {
    const std::string damaged = key_ + ".damaged";
    if (!ft_storage_move(key_.c_str(), damaged.c_str())) return std::nullopt;
    return "localStorage " + damaged;
}

}  // namespace flagtable
