#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace flagtable {

// FNV-1a over the bytes of values, for signatures that tell whether anything changed.
class Hasher {
public:
    explicit Hasher(std::uint64_t seed = 0xcbf29ce484222325ull) : value_(seed) {}
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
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
    std::uint64_t value_;
};

}  // namespace flagtable
