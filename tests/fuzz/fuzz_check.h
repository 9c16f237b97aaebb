/*
 * Turns a broken promise into a crash: the macro passes a failed condition's text and place to a
 * function that prints them to stderr and aborts. The helpers view the fuzzer's raw bytes as text
 * or as bytes.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

// A promise of the code under test that an input broke: libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                      \
    do {                                                                           \
        if (!(condition)) ::flagtable::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (0)

namespace flagtable::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

// Nothing is copied, so the view must not outlive the input bytes.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> asBytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

}  // namespace flagtable::fuzz
