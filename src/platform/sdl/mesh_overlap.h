#pragma once

namespace flagtable {

struct Mesh2D;

// Whether any two of a mesh's triangles cover some area twice (touching
// along an edge or at a corner does not count). Drawn translucent, such a
// mesh blends its overlaps twice, as its triangles are drawn one by one. A
// continent's thousands of triangles take milliseconds (`MeshPictures`
// searches the world's shapes ahead, on a worker).
bool trianglesOverlap(const Mesh2D& mesh);

}  // namespace flagtable
