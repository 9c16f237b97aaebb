/*
 * Builds flat meshes from vertices and index triples. The add helpers append to a mesh and count
 * their indices from the vertices already there, so several pieces can share one mesh, as the
 * globe's bands and bars do. The arrow and the frame write their short lists directly. Each public
 * function returns a new mesh that callers can't alter through the pointer.
 */
#include "scenes/shapes.h"

#include <algorithm>
#include <cmath>

namespace flagtable::shapes {
namespace {

constexpr float kTau = 6.28318530718f;

void addDisc(Mesh2D& mesh, Vec2 centre, float radius, int segments) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(centre);
    for (int i = 0; i < segments; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(segments);
        mesh.vertices.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
        // The last slice wraps to the first rim point: with 48 segments, i = 47 gives next = 0.
        const auto next = static_cast<std::uint32_t>((i + 1) % segments);
        mesh.indices.insert(mesh.indices.end(),
                            {first, first + 1 + static_cast<std::uint32_t>(i), first + 1 + next});
    }
}

// The band between two ellipses (radii on x and y), from angle `from` through `sweep`.
void addBand(Mesh2D& mesh, Vec2 inner, Vec2 outer, float from, float sweep, int segments) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    // A full turn reuses its first pair of points to close, so 48 segments need 48 pairs; an open
    // band of 20 needs 21.
    const bool closed = std::abs(sweep) >= kTau;
    const int points = closed ? segments : segments + 1;
    for (int i = 0; i < points; ++i) {
        const float a = from + sweep * static_cast<float>(i) / static_cast<float>(segments);
        mesh.vertices.push_back({inner.x * std::cos(a), inner.y * std::sin(a)});
        mesh.vertices.push_back({outer.x * std::cos(a), outer.y * std::sin(a)});
    }
    const auto n = static_cast<std::uint32_t>(points);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        // Even offsets are inner points, odd ones outer. The modulo wraps only in a closed band,
        // since an open one has a pair to spare.
        const std::uint32_t a = first + 2 * i, b = first + 2 * ((i + 1) % n);
        mesh.indices.insert(mesh.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
}

void addQuad(Mesh2D& mesh, Vec2 min, Vec2 max) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(),
                         {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}});
    mesh.indices.insert(mesh.indices.end(),
                        {first, first + 1, first + 2, first, first + 2, first + 3});
}

}  // namespace

std::shared_ptr<const Mesh2D> disc(float radius, int segments) {
    auto mesh = std::make_shared<Mesh2D>();
    addDisc(*mesh, {0, 0}, radius, segments);
    return mesh;
}

std::shared_ptr<const Mesh2D> ring(float innerRadius, float outerRadius, int segments) {
    auto mesh = std::make_shared<Mesh2D>();
    addBand(*mesh, {innerRadius, innerRadius}, {outerRadius, outerRadius}, 0, kTau, segments);
    return mesh;
}

std::shared_ptr<const Mesh2D> arc(float innerRadius, float outerRadius, float share, int segments) {
    auto mesh = std::make_shared<Mesh2D>();
    const float sweep = kTau * std::clamp(share, 0.0f, 1.0f);
    // Steps shrink with the share to keep the curve equally smooth: 0.3 of 64 segments is 19.2,
    // rounded up to 20. At least one step is kept, as addBand() divides by the count; a share of 0
    // then gives a piece without area.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(static_cast<float>(segments) * sweep / kTau)));
    // Starts at a quarter turn, the top, and sweeps negatively to run clockwise. This also makes
    // the triangles wind clockwise, opposite to the other shapes.
    addBand(*mesh, {innerRadius, innerRadius}, {outerRadius, outerRadius}, kTau / 4, -sweep, steps);
    return mesh;
}

std::shared_ptr<const Mesh2D> globeLines(float radius, float line) {
    auto mesh = std::make_shared<Mesh2D>();
    addBand(*mesh, {radius - line, radius - line}, {radius, radius}, 0, kTau, 48);
    for (const float share : {0.25f, 0.62f})
        addBand(*mesh, {radius * share - line / 2, radius - line / 2},
                {radius * share + line / 2, radius}, 0, kTau, 40);
    addQuad(*mesh, {-line / 2, -radius}, {line / 2, radius});
    addQuad(*mesh, {-radius, -line / 2}, {radius, line / 2});
    for (const float y : {-0.5f, 0.5f}) {
        // Half the chord at that height, so that the parallels end on the outline: radius 100
        // gives 86.6.
        const float half = radius * std::sqrt(1 - y * y);
        addQuad(*mesh, {-half, radius * y - line / 2}, {half, radius * y + line / 2});
    }
    return mesh;
}

std::shared_ptr<const Mesh2D> arrow(float width, float height) {
    auto mesh = std::make_shared<Mesh2D>();
    // For a 100 x 50 arrow the shaft runs from x = -50 to 10, 9 units either side of the axis, and
    // the head from 10 to 50 at full height.
    const float shaftHalf = height * 0.18f, headStart = width * 0.1f;
    mesh->vertices = {{-width / 2, -shaftHalf}, {headStart, -shaftHalf},  {headStart, shaftHalf},
                      {-width / 2, shaftHalf},  {headStart, -height / 2}, {width / 2, 0},
                      {headStart, height / 2}};
    mesh->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    return mesh;
}

std::shared_ptr<const Mesh2D> frame(float width, float height, float thickness) {
    auto mesh = std::make_shared<Mesh2D>();
    // The thickness is added outside: a 200 x 100 frame of 5 covers 210 x 110. Outer corners come
    // first, and each inner corner is its outer one's index plus 4.
    const float w = width / 2, h = height / 2, t = thickness;
    mesh->vertices = {{-w - t, -h - t}, {w + t, -h - t}, {w + t, h + t}, {-w - t, h + t},
                      {-w, -h},         {w, -h},         {w, h},         {-w, h}};
    // Four bands: bottom, right, top, left.
    mesh->indices = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return mesh;
}

}  // namespace flagtable::shapes
