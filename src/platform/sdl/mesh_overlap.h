#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/geometry.h"

namespace flagtable {

struct Mesh2D;

// Whether any two of a mesh's triangles cover some area twice (touching
// along an edge or at a corner does not count). Drawn translucent, such a
// mesh blends its overlaps twice, as its triangles are drawn one by one. A
// continent's thousands of triangles take milliseconds: the search goes a
// number of triangles at a time, so that it can be spread over frames that
// draw little, ahead of the frame that needs the answer.
class OverlapSearch {
  public:
    using Triangle = std::array<Vec2, 3>;
    struct Box {
        Vec2 low, high;
    };

    explicit OverlapSearch(const Mesh2D& mesh);

    // Compares up to `triangles` more triangles with those before them.
    void advance(std::size_t triangles);
    bool done() const { return next_ >= triangles_.size(); }
    // Once done.
    bool overlapping() const { return found_; }

  private:
    int cellOf(float v, float from, float size) const;
    bool compareWithEarlier(std::size_t i);

    std::vector<Triangle> triangles_;  // the mesh's, flat ones left out
    std::vector<Box> boxes_;
    float tolerance_ = 0;
    int cells_ = 1;  // a side of the grid
    Vec2 low_, size_;
    std::vector<std::vector<std::size_t>> grid_;
    std::vector<std::size_t> comparedWith_;  // of each triangle, the last compared with it
    std::size_t next_ = 0;
    bool found_ = false;
};

// The whole search at once.
bool trianglesOverlap(const Mesh2D& mesh);

}  // namespace flagtable
