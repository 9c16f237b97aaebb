/*
 * Filters a triangle list down to the triples worth handing to a renderer. Each triple is checked
 * against the vertex count, its three positions are gathered by pointer, and one of two tests
 * decides: an exact one on whole pixels for the software renderer, a looser box test for the rest.
 * Survivors keep their order and index values, so the result goes with the same vertex array.
 */
#include "platform/sdl/triangle_cull.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flagtable {
namespace {

// As the software renderer takes them: whole pixels, cut towards zero.
bool drawsInSoftware(const std::array<const SDL_FPoint*, 3>& corner, const PixelRect& bounds) {
    std::array<int, 3> x{}, y{};
    for (std::size_t k = 0; k < 3; ++k) {
        x[k] = static_cast<int>(corner[k]->x);
        y[k] = static_cast<int>(corner[k]->y);
    }
    const auto [left, right] = std::minmax({x[0], x[1], x[2]});
    const auto [top, bottom] = std::minmax({y[0], y[1], y[2]});
    // Twice the signed area, multiplied in 64 bits. Corners in a line give zero even when their
    // box has width and height: (0,0), (2,2), (4,4) gives 2 * 4 - 2 * 4.
    const long long area = static_cast<long long>(x[1] - x[0]) * (y[2] - y[0]) -
                           static_cast<long long>(y[1] - y[0]) * (x[2] - x[0]);
    // Strict, as the right column and bottom row are not filled: with bounds.x at 10, a right
    // corner at 10 ends at column 9.
    return area != 0 && left < right && top < bottom && right > bounds.x &&
           left < bounds.x + bounds.w && bottom > bounds.y && top < bounds.y + bounds.h;
}

bool touches(const std::array<const SDL_FPoint*, 3>& corner, const PixelRect& bounds) {
    const auto [left, right] = std::minmax({corner[0]->x, corner[1]->x, corner[2]->x});
    const auto [top, bottom] = std::minmax({corner[0]->y, corner[1]->y, corner[2]->y});
    // A pixel of margin: other renderers sample at pixel centres, some rounding apart.
    return right + 1 >= static_cast<float>(bounds.x) &&
           left - 1 <= static_cast<float>(bounds.x + bounds.w) &&
           bottom + 1 >= static_cast<float>(bounds.y) &&
           top - 1 <= static_cast<float>(bounds.y + bounds.h);
}

}  // namespace

void keepDrawnTriangles(std::span<const SDL_Vertex> vertices,
                        std::span<const std::uint32_t> indices, const PixelRect& bounds,
                        bool softwareRenderer, std::vector<int>& kept) {
    kept.clear();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        // A bad index drops its whole triple, before any corner is looked up.
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size())
            continue;
        const std::array<const SDL_FPoint*, 3> corner{&vertices[indices[i]].position,
                                                      &vertices[indices[i + 1]].position,
                                                      &vertices[indices[i + 2]].position};
        if (softwareRenderer ? drawsInSoftware(corner, bounds) : touches(corner, bounds)) {
            for (std::size_t k = 0; k < 3; ++k) kept.push_back(static_cast<int>(indices[i + k]));
        }
    }
}

}  // namespace flagtable
