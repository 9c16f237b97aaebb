#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/geometry.h"

namespace flagtable {

struct Mesh2D;

// Whether any two of a mesh's triangles cover some area twice (touching
// along an edge or at a corner does not count). Drawn translucent, such a
// mesh blends its overlaps twice, as its triangles are drawn one by one. A
// continent's thousands of triangles take milliseconds: the search goes a
// number of triangles at a time, its setting up too, so that it can be
// spread over frames that draw little, ahead of the frame that needs the
// answer.
class OverlapSearch {
  public:
    using Triangle = std::array<Vec2, 3>;
    struct Box {
        Vec2 low, high;
    };

    // Takes up to `triangles` more of the mesh's triangles in (a few for
    // each: taking one in costs less than comparing it), and once all are
    // in, compares up to that many more with those before them. The same
    // mesh at every step.
    void advance(const Mesh2D& mesh, std::size_t triangles);
    bool done() const { return ready_ && next_ >= triangles_.size(); }
    // Once done.
    bool overlapping() const { return found_; }

  private:
    // The triangles that the allowance takes in; true once all are in.
    bool takeIn(const Mesh2D& mesh, std::size_t& allowance);
    void setUpGrid();
    int cellOf(float v, float from, float size) const;
    bool compareWithEarlier(std::size_t i);

    std::size_t taken_ = 0;            // indices of the mesh taken in
    bool ready_ = false;               // all taken in, the grid set up
    std::vector<Triangle> triangles_;  // the mesh's, flat ones left out
    std::vector<Box> boxes_;
    float tolerance_ = 0;
    int cells_ = 1;  // a side of the grid
    Vec2 low_{INFINITY, INFINITY}, high_{-INFINITY, -INFINITY}, size_;
    std::vector<std::vector<std::size_t>> grid_;
    std::vector<std::size_t> comparedWith_;  // of each triangle, the last compared with it
    std::size_t next_ = 0;
    bool found_ = false;
};

// The whole search at once.
bool trianglesOverlap(const Mesh2D& mesh);

}  // namespace flagtable
