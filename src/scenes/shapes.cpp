#include "scenes/shapes.h"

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
        const auto next = static_cast<std::uint32_t>((i + 1) % segments);
        mesh.indices.insert(mesh.indices.end(), {first, first + 1 + static_cast<std::uint32_t>(i), first + 1 + next});
    }
}

}  // namespace

std::shared_ptr<const Mesh2D> disc(float radius, int segments) {
    auto mesh = std::make_shared<Mesh2D>();
    addDisc(*mesh, {0, 0}, radius, segments);
    return mesh;
}

std::shared_ptr<const Mesh2D> ring(float innerRadius, float outerRadius, int segments) {
    auto mesh = std::make_shared<Mesh2D>();
    for (int i = 0; i < segments; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(segments);
        mesh->vertices.push_back({innerRadius * std::cos(a), innerRadius * std::sin(a)});
        mesh->vertices.push_back({outerRadius * std::cos(a), outerRadius * std::sin(a)});
    }
    const auto n = static_cast<std::uint32_t>(segments);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        mesh->indices.insert(mesh->indices.end(), {2 * i, 2 * i + 1, 2 * j + 1, 2 * i, 2 * j + 1, 2 * j});
    }
    return mesh;
}

std::shared_ptr<const Mesh2D> arrow(float width, float height) {
    auto mesh = std::make_shared<Mesh2D>();
    const float shaftHalf = height * 0.18f, headStart = width * 0.1f;
    mesh->vertices = {{-width / 2, -shaftHalf}, {headStart, -shaftHalf}, {headStart, shaftHalf},
                      {-width / 2, shaftHalf},  {headStart, -height / 2}, {width / 2, 0},
                      {headStart, height / 2}};
    mesh->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    return mesh;
}

std::shared_ptr<const Mesh2D> frame(float width, float height, float thickness) {
    auto mesh = std::make_shared<Mesh2D>();
    const float w = width / 2, h = height / 2, t = thickness;
    mesh->vertices = {{-w - t, -h - t}, {w + t, -h - t}, {w + t, h + t}, {-w - t, h + t},
                      {-w, -h},         {w, -h},         {w, h},         {-w, h}};
    // Four bands: bottom, right, top, left.
    mesh->indices = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return mesh;
}

std::shared_ptr<const Mesh2D> dotRing(float radius, float dotRadius, int dots) {
    auto mesh = std::make_shared<Mesh2D>();
    for (int i = 0; i < dots; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(dots);
        // Dots shrink round the ring, so the turn reads as motion.
        const float size = dotRadius * (1.0f - 0.6f * static_cast<float>(i) / static_cast<float>(dots));
        addDisc(*mesh, {radius * std::cos(a), radius * std::sin(a)}, size, 16);
    }
    return mesh;
}

}  // namespace flagtable::shapes
