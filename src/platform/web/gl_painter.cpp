/*
 * Draws a DrawList with WebGL: items are turned in list order into screen-space quads that gather
 * in one vertex array, and a change of fill, texture, blending or clip sends the gathered quads
 * out first, so that overlaps keep the list's order. Meshes go around that array with buffers of
 * their own and the transform in uniforms. Textures and mesh buffers are made at first use,
 * stamped with the count of drawn frames and let go once unused for long. Colours are
 * premultiplied by alpha throughout. Code that binds another texture between quads must flush
 * before and clear batchSet_ after.
 */
#include "platform/web/gl_painter.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/glyph_atlas.h"
#include "platform/resources.h"
#include "platform/text_layout.h"
#include "platform/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace flagtable {
namespace {

// Quads per batch: their corners still fit 16-bit indices.
constexpr std::size_t kMaxBatchQuads = 16384;
// Pictures and meshes no frame drew for this many drawn frames are let go.
constexpr std::uint64_t kKeepUnusedFrames = 600;

// Attribute slots, bound by name before linking. The array of kPosition stays enabled from the
// constructor on, while drawMesh turns the other two off and pointAtBatch turns them on again.
constexpr GLuint kPosition = 0, kUv = 1, kColour = 2;

// The page's answers on a picture it fetches (web_backend.js); 0 for the module's own files.
constexpr int kPictureToCome = 1, kPictureDecoded = 2;

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(int, ft_picture_state, (const char* file), { return flagtableWeb.pictureState(UTF8ToString(file)); });
EM_JS(int, ft_picture_opaque, (const char* file),
      { return flagtableWeb.pictureInfo(UTF8ToString(file)).opaque ? 1 : 0; });
// Takes no texture id: the picture has to land in the texture bound at the time of the call, so
// newTexture comes right before it.
EM_JS(void, ft_upload_picture, (const char* file), { flagtableWeb.uploadPicture(UTF8ToString(file)); });
// clang-format on

// GLSL ES 1.00, which WebGL2 takes too.
const char* kVertexShader = R"(
uniform vec2 u_screen;
uniform vec3 u_row0;
uniform vec3 u_row1;
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_colour;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    vec3 p = vec3(a_position, 1.0);
    vec2 pixels = vec2(dot(u_row0, p), dot(u_row1, p));
    gl_Position = vec4(pixels / u_screen * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_colour = vec4(a_colour.rgb * a_colour.a, a_colour.a);
}
)";

// The glyph atlas is luminance: its coverage reads back in every colour channel.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform int u_fill;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    vec4 colour = v_colour;
    if (u_fill == 1) colour *= texture2D(u_texture, v_uv);
    else if (u_fill == 2) colour *= texture2D(u_texture, v_uv).r;
    gl_FragColor = colour;
}
)";

// The shader is returned even when it does not compile; the log, cut to 511 characters, goes to
// stderr.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "flagtable: shader: %s\n", log);
    }
    return shader;
}

// Rounds to the nearest step after clamping: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut
// to 255.
std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// WebGL2 has 32-bit indices always, WebGL1 only through the extension.
bool enableMeshIndices() {
    // Needs the painter's context to be current already. Meshes carry 32-bit indices, so when this
    // returns false drawMesh skips them, while quads with their 16-bit indices still draw.
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    EmscriptenWebGLContextAttributes attributes;
    if (emscripten_webgl_get_context_attributes(context, &attributes) ==
            EMSCRIPTEN_RESULT_SUCCESS &&
        attributes.majorVersion >= 2) {
        return true;
    }
    if (emscripten_webgl_enable_extension(context, "OES_element_index_uint")) return true;
    std::fprintf(stderr,
                 "flagtable: WebGL1 without OES_element_index_uint; shapes are not drawn\n");
    return false;
}

// Clamped and without mipmaps, the only way WebGL1 samples a picture whose
// sides are not powers of two.
GLuint newTexture() {
    // Leaves the new texture bound, which the callers' uploads rely on and which displaces the
    // batch's texture.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Lets go of the entries no frame used for a while.
template <class Map, class Release>
void dropUnused(Map& entries, std::uint64_t drawn, Release release) {
    for (auto it = entries.begin(); it != entries.end();) {
        // lastUsed is copied from the same counter, which only grows, so the difference cannot
        // wrap. An entry last used at count 100 stays while the counter is at most 700 and goes at
        // 701.
        if (drawn - it->second.lastUsed > kKeepUnusedFrames) {
            release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

GlPainter::GlPainter() {
    program_ = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations take effect at linking, so these calls must come before glLinkProgram.
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kUv, "a_uv");
    glBindAttribLocation(program_, kColour, "a_colour");
    glLinkProgram(program_);
    // Still attached, the shaders are only marked here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(program_);
    screenUniform_ = glGetUniformLocation(program_, "u_screen");
    row0Uniform_ = glGetUniformLocation(program_, "u_row0");
    row1Uniform_ = glGetUniformLocation(program_, "u_row1");
    fillUniform_ = glGetUniformLocation(program_, "u_fill");
    // Sets a uniform of the program in use, hence glUseProgram above. Unit 0 is the one draw()
    // makes active.
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

    meshIndices_ = enableMeshIndices();
    glGenBuffers(1, &quadVertices_);
    glEnableVertexAttribArray(kPosition);
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxBatchQuads * 6);
    for (std::size_t q = 0; q < kMaxBatchQuads; ++q) {
        for (std::size_t k : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(q * 4 + k));
    }
    glGenBuffers(1, &quadIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                 indices.data(), GL_STATIC_DRAW);
    // The source factor is one because colours arrive already multiplied by their alpha, from the
    // vertex shader and from the picture's texels. GL_SRC_ALPHA here would apply alpha twice and
    // darken soft edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    // Glyph rows are one byte per pixel and packed tight. With the default alignment of 4, a row 5
    // pixels wide would be read as 8 bytes and the following rows would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GlPainter::~GlPainter() {
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [id, m] : meshes_) {
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &quadVertices_);
    glDeleteBuffers(1, &quadIndices_);
    glDeleteProgram(program_);
}

// Finds or makes the texture for a sprite's id. A picture still on its way is asked about again at
// each draw; any other entry is settled until it is dropped for lack of use, after which even a
// failed load gets another try. The picture is keyed by id alone, so a new file under the same id
// is not noticed while the entry lives. May flush and unset the batch, so call it before use().
const GlPainter::Texture& GlPainter::texture(const Sprite& sprite) {
    auto [it, fresh] = textures_.try_emplace(sprite.id);
    Texture& t = it->second;
    t.lastUsed = drawn_;
    if (!fresh && !t.toCome) return t;  // a failed load is not tried again
    if (const int state = ft_picture_state(sprite.file.c_str())) {
        takeFetchedPicture(sprite, t, state);
    } else {
        readPicture(sprite, t);
    }
    return t;
}

void GlPainter::takeFetchedPicture(const Sprite& sprite, Texture& t, int state) {
    // A state that is neither to come nor decoded clears toCome without making a texture, which
    // settles the entry as failed.
    t.toCome = state == kPictureToCome;
    if (state != kPictureDecoded) return;
    flush();  // the upload rebinds the texture under the batch
    t.id = newTexture();
    t.opaque = ft_picture_opaque(sprite.file.c_str()) != 0;
    ft_upload_picture(sprite.file.c_str());
    // The new texture is now bound, so the next use() must set everything again even for an equal
    // batch.
    batchSet_ = false;
}

void GlPainter::readPicture(const Sprite& sprite, Texture& t) {
    int w = 0, h = 0, channels = 0;
    // Asks for four channels whatever the file has, so the loop below can count on an alpha byte;
    // a file without alpha gets 255 and ends up opaque.
    stbi_uc* pixels = stbi_load(sprite.file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "flagtable: cannot read %s\n", sprite.file.c_str());
        return;
    }
    flush();  // the upload rebinds the texture under the batch
    bool opaque = true;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < count; ++i) {
        stbi_uc* p = pixels + i * 4;
        if (p[3] == 255) continue;
        opaque = false;
        // Premultiplies with rounding, as linear filtering and the blend function need: 200 at
        // alpha 128 gives (25600 + 127) / 255 = 100. Unmultiplied, the hidden colour of clear
        // pixels would bleed into the edges.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<stbi_uc>((p[c] * p[3] + 127) / 255);
    }
    t.id = newTexture();
    // Lets drawQuad turn blending off for this picture when the item's colour is solid too.
    t.opaque = opaque;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    batchSet_ = false;  // the binding changed under the batch
}

// Uploads a mesh once per id; later changes to its vertices or indices under the same id do not
// reach the buffers. Leaves its own buffers bound on the first call, which is harmless to waiting
// quads because flush() binds theirs again.
const GlPainter::MeshBuffers& GlPainter::meshBuffers(const Mesh2D& mesh) {
    auto [it, fresh] = meshes_.try_emplace(mesh.id);
    MeshBuffers& m = it->second;
    m.lastUsed = drawn_;
    if (!fresh) return m;
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vec2)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(mesh.indices.size());
    return m;
}

// Brings the texture up to date before any item is drawn. The vertex array is empty then and
// draw() unsets the batch afterwards, so binding the atlas here needs no flush.
void GlPainter::refreshAtlas(GlyphAtlas& atlas) {
    const bool fresh = !atlas_ || atlasSide_ != atlas.width();
    // Taken even when the whole atlas is about to be uploaded, since that upload covers the change
    // and it need not be sent again next frame.
    const std::optional<AtlasRect> dirty = atlas.takeDirty();
    if (!fresh && !dirty) return;
    if (fresh) {
        glDeleteTextures(1, &atlas_);
        atlas_ = newTexture();
        atlasSide_ = atlas.width();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, atlasSide_, atlas.height(), 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
        return;
    }
    // Only the changed rows' changed part, packed tight.
    const AtlasRect r = *dirty;
    // WebGL1 has no row length setting for uploads, so a part narrower than the atlas has to be
    // copied out first. The array is a member so that its memory is reused.
    upload_.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y) {
        const auto* row = &atlas.pixels()[static_cast<std::size_t>(r.y + y) * atlasSide_ + r.x];
        std::copy(row, row + r.width, &upload_[static_cast<std::size_t>(y) * r.width]);
    }
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                    upload_.data());
}

// Hands over the two rows of the matrix: x becomes a * x + b * y + tx, and y becomes c * x + d * y
// + ty, in pixels with the origin at the bottom left.
void GlPainter::setTransform(const Affine2D& m) {
    glUniform3f(row0Uniform_, m.a, m.b, m.tx);
    glUniform3f(row1Uniform_, m.c, m.d, m.ty);
}

// Makes a batch current; call it before adding quads. Equal batches in a row share one draw call.
void GlPainter::use(const Batch& batch) {
    if (batchSet_ && batch == batch_) return;
    // The waiting quads belong to the old state, so they must be drawn before any of it changes.
    flush();
    batch_ = batch;
    batchSet_ = true;
    // The shader compares this number: 1 samples a picture, 2 takes coverage from the atlas, and
    // others leave the plain colour. The values of Fill must match.
    glUniform1i(fillUniform_, static_cast<int>(batch.fill));
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    if (batch.blend) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    // Rounds outwards so that partly covered pixels stay in: x 10.4 with width 20.2 runs from 10
    // to 31, a width of 21. An empty clip gives 0, as glScissor refuses negative sizes.
    const auto x0 = static_cast<GLint>(std::floor(batch.clip.x));
    const auto y0 = static_cast<GLint>(std::floor(batch.clip.y));
    const auto x1 = static_cast<GLint>(std::ceil(batch.clip.x + batch.clip.w));
    const auto y1 = static_cast<GLint>(std::ceil(batch.clip.y + batch.clip.h));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Set on every flush, because drawMesh and meshBuffers change the bindings and attribute arrays.
void GlPainter::pointAtBatch() {
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(kColour);
    // Normalised, so the bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
}

// Draws the waiting quads with the state the last use() set, and keeps that state so that more
// quads can follow.
void GlPainter::flush() {
    if (vertices_.empty()) return;
    // The corners went through their item's transform in addQuad, so the shader gets the default
    // one, which has to leave them as they are. That is what lets items with different transforms
    // share a batch.
    setTransform({});
    pointAtBatch();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Four vertices make a quad and six indices draw it: 8 vertices give 12 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                   nullptr);
    vertices_.clear();
}

void GlPainter::addQuad(const Affine2D& m, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                        Color color) {
    if (vertices_.size() >= kMaxBatchQuads * 4) flush();
    const std::uint8_t r = byte(color.r), g = byte(color.g), b = byte(color.b), a = byte(color.a);
    // Picture rows run top to bottom: the quad's top takes uvMin.y.
    const Vec2 corners[4] = {{min.x, max.y}, {max.x, max.y}, {max.x, min.y}, {min.x, min.y}};
    // In the order of the corners: top left, top right, bottom right, bottom left.
    const Vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = m.apply(corners[k]);
        vertices_.push_back({p.x, p.y, uvs[k].x, uvs[k].y, r, g, b, a});
    }
}

void GlPainter::drawQuad(const DrawItem& item) {
    Batch batch{Fill::Colour, 0, item.color.a < 1, item.clip};
    if (item.sprite) {
        // Comes before use(), because loading may flush and rebind. Without a texture yet, or
        // after a failed load, the item is left out.
        const Texture& t = texture(*item.sprite);
        if (!t.id) return;
        batch = {Fill::Picture, t.id, item.color.a < 1 || !t.opaque, item.clip};
    }
    use(batch);
    addQuad(item.toScreen, item.min, item.max, {0, 0}, {1, 1}, item.color);
}

void GlPainter::drawMesh(const DrawItem& item) {
    const Mesh2D& mesh = *item.mesh;
    if (!meshIndices_ || mesh.vertices.empty() || mesh.indices.empty()) return;
    const MeshBuffers& m = meshBuffers(mesh);
    use({Fill::Colour, 0, item.color.a < 1, item.clip});
    // use() does not flush when the batch is unchanged, and quads listed before the mesh must be
    // drawn under it.
    flush();
    setTransform(item.toScreen);
    // One colour for the whole mesh: the attributes it does not have are constants.
    glDisableVertexAttribArray(kUv);
    glDisableVertexAttribArray(kColour);
    glVertexAttrib2f(kUv, 0, 0);
    // Given as floats, not bytes; the vertex shader multiplies by alpha just as it does for quads.
    glVertexAttrib4f(kColour, item.color.r, item.color.g, item.color.b, item.color.a);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
}

void GlPainter::drawText(const DrawItem& item) {
    if (!atlas_ || !item.text) return;
    // Always blended, since the coverage at glyph edges is partial even in a solid colour.
    use({Fill::Coverage, atlas_, true, item.clip});
    const auto side = static_cast<float>(atlasSide_);
    for (const PlacedGlyph& glyph : item.text->glyphs) {
        const AtlasRect& a = glyph.atlas;
        // One side divides both axes, so the atlas must be square. With a side of 512, a glyph at
        // x 64 and 16 wide spans 0.125 to 0.15625.
        addQuad(item.toScreen, glyph.min, glyph.max, {a.x / side, a.y / side},
                {(a.x + a.width) / side, (a.y + a.height) / side}, times(glyph.color, item.color));
    }
}

void GlPainter::drawParticles(const DrawItem& item) {
    use({Fill::Colour, 0, true, item.clip});
    forEachParticle(item.particles, [&](Vec2 at, float half, Color c) {
        // Only the item's alpha fades the particles; its red, green and blue are not used.
        c.a *= item.color.a;
        addQuad(item.toScreen, at - Vec2{half, half}, at + Vec2{half, half}, {0, 0}, {0, 0}, c);
    });
}

void GlPainter::releaseUnused() {
    dropUnused(textures_, drawn_, [](Texture& t) { glDeleteTextures(1, &t.id); });
    dropUnused(meshes_, drawn_, [](MeshBuffers& m) {
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    });
}

// Draws one whole frame. The program, viewport and screen size are set anew each time, before
// anything that depends on them.
void GlPainter::draw(const DrawList& list) {
    screen_ = list.screen;
    glViewport(0, 0, screen_.width, screen_.height);
    glUseProgram(program_);
    glUniform2f(screenUniform_, static_cast<float>(screen_.width),
                static_cast<float>(screen_.height));
    glActiveTexture(GL_TEXTURE0);
    if (list.atlas) refreshAtlas(*list.atlas);
    // glClear obeys the scissor, which still holds the last clip of the previous frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(list.clear.r, list.clear.g, list.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Forces the first item to set its state in full, as the atlas upload may have changed the
    // bound texture.
    batchSet_ = false;
    for (const DrawItem& item : list.items) {
        switch (item.kind) {
            case DrawKind::Quad:
                drawQuad(item);
                break;
            case DrawKind::Mesh:
                drawMesh(item);
                break;
            case DrawKind::Text:
                drawText(item);
                break;
            case DrawKind::Particles:
                drawParticles(item);
                break;
        }
    }
    flush();
    // Counted after the items, so that what they used carries this frame's number, and before the
    // release, which compares against it.
    ++drawn_;
    releaseUnused();
}

}  // namespace flagtable
