#pragma once

#include <optional>
#include <vector>

namespace flagtable {

struct PackedSpot {
    int x = 0, y = 0;  // top-left corner, y down
};

// Places rectangles in rows as tall as the first one in them, each followed
// by a gap so neighbours never touch. Glyphs of one size have close heights,
// which keeps the rows nearly full.
class ShelfPacker {
  public:
    ShelfPacker(int width, int height, int gap);

    std::optional<PackedSpot> place(int width, int height);
    // Grows the area; what is placed stays where it is.
    void resize(int width, int height);
    void clear() { shelves_.clear(); }

  private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int used = 0;
    };
    Shelf* bestShelf(int width, int height);

    int width_;
    int height_;
    int gap_;
    std::vector<Shelf> shelves_;
};

}  // namespace flagtable
