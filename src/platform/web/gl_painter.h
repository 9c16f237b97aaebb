#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/draw_list.h"

namespace flagtable {

class GlyphAtlas;

// Draws the runtime's draw list in the runtime's own pixel space (y up from
// the bottom-left, which is GL's) on WebGL2 or WebGL1 through the one path
// both take: GLSL ES 1.00, no vertex array objects (each draw points the
// attributes at its buffers), unsized texture formats. Colours are
// premultiplied: pictures are premultiplied when uploaded, and opaque items
// draw without blending. Quads, glyphs and particles go out in batches; each
// mesh and each picture is uploaded once and kept while frames use it. Meshes
// have 32-bit indices, which WebGL1 has only with OES_element_index_uint:
// without it they are not drawn. A picture the page fetches and decodes
// itself is left out of the frames before it is ready.
class GlPainter {
  public:
    GlPainter();
    ~GlPainter();
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    void draw(const DrawList& list);

  private:
    enum class Fill { Colour = 0, Picture = 1, Coverage = 2 };
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Texture {
        GLuint id = 0;  // 0: the picture could not be read, or is still to come
        bool opaque = false;
        bool toCome = false;  // the page is fetching or decoding it
        std::uint64_t lastUsed = 0;
    };
    struct MeshBuffers {
        GLuint vertices = 0, indices = 0;
        GLsizei count = 0;
        std::uint64_t lastUsed = 0;
    };
    struct Batch {
        Fill fill = Fill::Colour;
        GLuint texture = 0;
        bool blend = true;
        ScreenRect clip;
        friend bool operator==(const Batch&, const Batch&) = default;
    };

    const Texture& texture(const Sprite& sprite);
    void readPicture(const Sprite& sprite, Texture& t);
    void takeFetchedPicture(const Sprite& sprite, Texture& t, int state);
    const MeshBuffers& meshBuffers(const Mesh2D& mesh);
    void refreshAtlas(GlyphAtlas& atlas);
    void use(const Batch& batch);
    void flush();
    void pointAtBatch();
    void setTransform(const Affine2D& m);
    void addQuad(const Affine2D& m, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color);
    void drawQuad(const DrawItem& item);
    void drawMesh(const DrawItem& item);
    void drawText(const DrawItem& item);
    void drawParticles(const DrawItem& item);
    void releaseUnused();

    GLuint program_ = 0;
    GLint screenUniform_ = -1, row0Uniform_ = -1, row1Uniform_ = -1, fillUniform_ = -1;
    GLuint quadVertices_ = 0, quadIndices_ = 0;
    bool meshIndices_ = false;      // 32-bit indices can be drawn
    std::vector<Vertex> vertices_;  // the batch being gathered
    Batch batch_;
    bool batchSet_ = false;
    ScreenSize screen_;
    std::unordered_map<std::uint64_t, Texture> textures_;    // by sprite id
    std::unordered_map<std::uint64_t, MeshBuffers> meshes_;  // by mesh id
    GLuint atlas_ = 0;
    int atlasSide_ = 0;
    std::vector<std::uint8_t> upload_;
    std::uint64_t drawn_ = 0;
};

}  // namespace flagtable
