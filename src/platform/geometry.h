/*
 * Plain value types for vectors, colours, 2D affine maps and screen rectangles, with the
 * arithmetic that joins them. Maps compose by multiplication, and boundsOnScreen takes a local box
 * through a map to a ScreenRect, which can then be tested for overlap or merged with others.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace flagtable {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    // Replaces the alpha rather than multiplying it.
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(Color, Color) = default;
};

inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A 2D affine map: rotation/scale in (a b; c d) and translation (tx, ty).
struct Affine2D {
    // The defaults are the identity map.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // The square root of the factor by which areas grow: scales of 2 and 8 give 4. The absolute
    // value keeps mirrored maps, whose determinant is negative, from failing.
    float uniformScale() const { return std::sqrt(std::abs(a * d - b * c)); }

    // The product applies n first, then m, so n's translation passes through m. translation({10,
    // 0}) * rotationScale(90, {1, 1}) takes (1, 0) to (0, 1) and then to (10, 1).
    friend Affine2D operator*(const Affine2D& m, const Affine2D& n) {
        return {m.a * n.a + m.b * n.c,          m.a * n.b + m.b * n.d,
                m.c * n.a + m.d * n.c,          m.c * n.b + m.d * n.d,
                m.a * n.tx + m.b * n.ty + m.tx, m.c * n.tx + m.d * n.ty + m.ty};
    }

    static Affine2D translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Scales first, then rotates: 90 degrees with scale (2, 1) takes (1, 0) to (0, 2).
    static Affine2D rotationScale(float degrees, Vec2 scale) {
        const float rad = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        return {cs * scale.x, -sn * scale.y, sn * scale.x, cs * scale.y, 0, 0};
    }

    // Singular maps (a zero scale) have no inverse; callers treat nullopt-like
    // results by checking `invertible`.
    bool invertible() const { return std::abs(a * d - b * c) > 1e-12f; }
    // Divides by the determinant, so check `invertible` first. The translation is undone through
    // the inverted matrix: scale 2 with tx = 6 becomes scale 0.5 with tx = -3.
    Affine2D inverse() const {
        const float det = a * d - b * c;
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
    }
};

// Pixels from the bottom-left of the screen.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool intersects(const ScreenRect& other) const {
        // The comparisons are strict, so rectangles that merely share an edge do not intersect.
        return x < other.x + other.w && other.x < x + w && y < other.y + other.h && other.y < y + h;
    }
    // The smallest rectangle holding both.
    ScreenRect united(const ScreenRect& other) const {
        // An empty rectangle still counts as a point: uniting with a default one stretches the
        // result to the origin.
        const float left = std::min(x, other.x), bottom = std::min(y, other.y);
        return {left, bottom, std::max(x + w, other.x + other.w) - left,
                std::max(y + h, other.y + other.h) - bottom};
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The axis-aligned screen bounds of a local rectangle under a map.
inline ScreenRect boundsOnScreen(const Affine2D& toScreen, Vec2 min, Vec2 max) {
    float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    // All four corners are needed, since under rotation any of them can be the outermost. A unit
    // square turned by 45 degrees gets bounds about 1.41 wide.
    for (const Vec2 corner : {min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}}) {
        const Vec2 p = toScreen.apply(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return {left, bottom, right - left, top - bottom};
}

}  // namespace flagtable
