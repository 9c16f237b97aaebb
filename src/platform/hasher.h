#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace flagtable {

// A running hash of values, for signatures that tell whether anything changed.
// It takes eight bytes a step: the draw list hashes every item of every build.
class Hasher {
  public:
    explicit Hasher(std::uint64_t seed = 0xcbf29ce484222325ull) : value_(seed) {}
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        if (size > 0) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, size);
            mix(word ^ (static_cast<std::uint64_t>(size) << 56));
        }
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(std::string_view s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(const std::string& s) { add(std::string_view(s)); }
    void add(const Color& c) { add(std::array<float, 4>{c.r, c.g, c.b, c.a}); }
    void add(const Affine2D& m) { add(std::array<float, 6>{m.a, m.b, m.c, m.d, m.tx, m.ty}); }
    void add(const Vec2& v) { add(std::array<float, 2>{v.x, v.y}); }
    std::uint64_t value() const { return value_; }

  private:
    void mix(std::uint64_t word) {
        value_ = (value_ ^ word) * 0x9e3779b97f4a7c15ull;
        value_ ^= value_ >> 29;
    }
    std::uint64_t value_;
};

}  // namespace flagtable
