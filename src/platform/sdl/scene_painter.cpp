#include "platform/sdl/scene_painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/sdl/text_renderer.h"

namespace flagtable {
namespace {

// FNV-1a over the bytes of what is drawn.
class Hasher {
  public:
    explicit Hasher(std::uint64_t seed = 0xcbf29ce484222325ull) : value_(seed) {}
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(const Color& c) { add(std::array<float, 4>{c.r, c.g, c.b, c.a}); }
    void add(const Affine2D& m) { add(std::array<float, 6>{m.a, m.b, m.c, m.d, m.tx, m.ty}); }
    void add(const Vec2& v) { add(std::array<float, 2>{v.x, v.y}); }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_;
};

Uint8 byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color sdlColor(const Color& c) {
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A repeatable spread for particle i, in [0, 1).
float spread(int i) {
    const float v = std::sin(static_cast<float>(i) * 12.9898f) * 43758.5453f;
    return v - std::floor(v);
}

}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer), text_(text) {}

ScenePainter::~ScenePainter() {
    if (worldCache_) SDL_DestroyTexture(worldCache_);
    for (auto& [file, entry] : textures_) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
}

ScenePainter::Role ScenePainter::role(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, r] : roles_) {
        if (known == type) return r;
    }
    // Once per concrete type: casts are too slow for every object of every frame.
    Role r = Role::Other;
    if (dynamic_cast<const Image*>(&component))
        r = Role::Image;
    else if (dynamic_cast<const RichTextLabel*>(&component))
        r = Role::RichText;
    else if (dynamic_cast<const TextLabel*>(&component))
        r = Role::Text;
    else if (dynamic_cast<const ParticleEffect*>(&component))
        r = Role::Particles;
    else if (dynamic_cast<const Canvas*>(&component))
        r = Role::Canvas;
    else if (dynamic_cast<const UIGroup*>(&component))
        r = Role::Group;
    roles_.emplace_back(type, r);
    return r;
}

void ScenePainter::collect(const Runtime& runtime, ScreenSize screen, Vec2 offset) {
    items_.clear();
    screen_ = screen;
    shift_ = Affine2D::translation(offset);
    const Camera* camera = runtime.mainCamera();
    clear_ = camera ? camera->background : Color{0, 0, 0, 1};
    Hasher hash;
    hash.add(screen.width);
    hash.add(screen.height);
    hash.add(clear_);
    signature_ = hash.value();

    worldVisible_ = camera && camera->orthographicSize > 0;
    Affine2D worldToScreen = shift_;
    if (worldVisible_) {
        const Vec3 eye = camera->gameObject().worldPosition();
        const float ppu = static_cast<float>(screen.height) / (2 * camera->orthographicSize);
        worldToScreen = shift_ *
                        Affine2D::translation({screen.width * 0.5f - eye.x * ppu,
                                               screen.height * 0.5f - eye.y * ppu}) *
                        Affine2D::rotationScale(0, {ppu, ppu});
    }
    canvases_.clear();
    for (const Scene* scene :
         {static_cast<const Scene*>(runtime.activeScene()), &runtime.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->roots().size(); ++i)
            visit(*scene->roots()[i], {worldToScreen, {}, {}, 1, true, false});
    }
    worldItems_ = items_.size();
    worldSignature_ = signature_;
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const auto& a, const auto& b) {
        return a.second.canvas->sortingOrder < b.second.canvas->sortingOrder;
    });
    const auto found = std::move(canvases_);
    canvases_.clear();
    for (const auto& [object, frame] : found) visit(*object, frame);
}

// Mirrors GameObject's layout (rectSize, matrixToRoot) while walking down, so
// that each object costs one step instead of a walk up to its root.
void ScenePainter::visit(const GameObject& object, const Frame& parent) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    const Canvas* canvas = nullptr;
    const UIGroup* group = nullptr;
    const auto& components = object.components();
    std::array<Role, 8> roles{};
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component* component = components[i].get();
        const Role r = role(*component);
        if (i < roles.size()) roles[i] = r;
        if (component->destroyed()) continue;
        if (r == Role::Canvas && !canvas) canvas = static_cast<const Canvas*>(component);
        if (r == Role::Group && !group) group = static_cast<const UIGroup*>(component);
    }
    Frame frame;
    frame.world = parent.world;
    frame.alpha = parent.alpha;
    if (canvas) {
        if (!canvas->enabled()) return;
        if (parent.world) {
            // Drawn after the world, by sorting order.
            Frame placed{
                shift_ * canvas->toScreen(screen_), {}, {}, parent.alpha, false, true, canvas};
            canvases_.emplace_back(&object, placed);
            return;
        }
        // A canvas inside a canvas lays itself out on the screen.
        frame.toScreen = parent.isCanvas ? parent.toScreen : shift_ * canvas->toScreen(screen_);
        frame.size = canvas->size(screen_);
    } else {
        const RectLayout& rect = object.rect();
        Vec2 anchorOffset{};
        if (object.parent()) {
            const Vec2 size = parent.size;
            const Vec2 pivot = parent.pivot;
            const Vec2 boxMin{(rect.anchorMin.x - pivot.x) * size.x,
                              (rect.anchorMin.y - pivot.y) * size.y};
            const Vec2 boxMax{(rect.anchorMax.x - pivot.x) * size.x,
                              (rect.anchorMax.y - pivot.y) * size.y};
            anchorOffset = boxMin + Vec2{(boxMax.x - boxMin.x) * rect.pivot.x,
                                         (boxMax.y - boxMin.y) * rect.pivot.y};
        }
        const Vec3 p = object.localPosition();
        frame.toScreen = parent.toScreen * Affine2D::translation(anchorOffset + Vec2{p.x, p.y}) *
                         Affine2D::rotationScale(object.localRotationZ(), object.localScale());
        frame.size = {(rect.anchorMax.x - rect.anchorMin.x) * parent.size.x + rect.sizeDelta.x,
                      (rect.anchorMax.y - rect.anchorMin.y) * parent.size.y + rect.sizeDelta.y};
    }
    frame.pivot = object.rect().pivot;
    if (group && group->enabled()) frame.alpha *= group->alpha;

    if (!frame.world || worldVisible_) {
        const Vec2 min{-frame.size.x * frame.pivot.x, -frame.size.y * frame.pivot.y};
        const Vec2 max{frame.size.x * (1 - frame.pivot.x), frame.size.y * (1 - frame.pivot.y)};
        const float alpha = frame.alpha;
        for (std::size_t i = 0; i < components.size(); ++i) {
            const auto& component = components[i];
            if (component->destroyed() || !component->enabled()) continue;
            const Role r = i < roles.size() ? roles[i] : role(*component);
            switch (r) {
                case Role::Image: {
                    const auto* image = static_cast<const Image*>(component.get());
                    const Color c = image->color.withAlpha(image->color.a * alpha);
                    if (c.a <= 0) break;
                    add({image->mesh ? Kind::Mesh : Kind::Quad, frame.toScreen, min, max, c, image,
                         nullptr, nullptr, false});
                    break;
                }
                case Role::Text:
                case Role::RichText: {
                    const auto* label = static_cast<const TextLabel*>(component.get());
                    const Color c = label->color.withAlpha(label->color.a * alpha);
                    if (c.a <= 0 || label->text.empty()) break;
                    add({Kind::Text, frame.toScreen, min, max, c, nullptr, label, nullptr,
                         r == Role::RichText});
                    break;
                }
                case Role::Particles: {
                    const auto* particles = static_cast<const ParticleEffect*>(component.get());
                    if (!particles->playing() || alpha <= 0) break;
                    add({Kind::Particles, frame.toScreen, min, max, Color{1, 1, 1, alpha}, nullptr,
                         nullptr, particles, false});
                    break;
                }
                default:
                    break;
            }
        }
    }
    for (const auto& child : object.children()) visit(*child, frame);
}

void ScenePainter::add(const Item& item) {
    Hasher h(signature_);
    h.add(static_cast<int>(item.kind));
    h.add(item.toScreen);
    h.add(item.min);
    h.add(item.max);
    h.add(item.color);
    if (item.image) {
        h.add(item.image->sprite ? item.image->sprite->file.native() : std::string());
        h.add(item.image->preserveAspect);
        h.add(item.image->mesh.get());
        if (item.image->mesh) h.add(item.image->mesh->indices.size());
    }
    if (item.label) {
        h.add(item.label->text);
        h.add(item.label->fontSize);
        h.add(item.label->bold);
        h.add(item.label->align);
        h.add(item.rich);
    }
    if (const ParticleEffect* p = item.particles) {
        h.add(p->elapsed());
        h.add(p->count);
        h.add(p->lifetime);
        h.add(p->speed);
        h.add(p->startColor);
        h.add(p->endColor);
    }
    signature_ = h.value();
    items_.push_back(item);
}

SDL_Texture* ScenePainter::texture(const Sprite& sprite) {
    const std::string& file = sprite.file.native();
    if (auto it = textures_.find(file); it != textures_.end()) {
        it->second.lastUsed = drawn_;
        return it->second.texture;
    }
    SDL_Texture* t = IMG_LoadTexture(renderer_, file.c_str());
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures_[file] = {t, drawn_};  // a failed load is not tried again
    return t;
}

void ScenePainter::releaseUnused() {
    // A long game shows one flag after another: pictures no frame has drawn
    // for a while are let go, and loaded again if they come back.
    constexpr std::uint64_t kKeepUnusedFrames = 600;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture && drawn_ - it->second.lastUsed > kKeepUnusedFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScenePainter::draw() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(clear_.r), byte(clear_.g), byte(clear_.b), 255);
    worldFromCache_ = drawWorldFromCache();
    if (!worldFromCache_) {
        SDL_RenderClear(renderer_);
        drawItems(0, worldItems_);
    }
    drawItems(worldItems_, items_.size());
    lastWorldSignature_ = worldSignature_;
    text_.endFrame();
    ++drawn_;
    releaseUnused();
}

bool ScenePainter::drawWorldFromCache() {
    // Only a world that stood still since the last drawn frame is worth the
    // extra copy; a moving camera draws its shapes straight to the screen.
    if ((worldItems_ == 0 || !worldCacheOn_) && worldCache_) {
        SDL_DestroyTexture(worldCache_);
        worldCache_ = nullptr;
    }
    if (!worldCacheOn_) return false;
    const bool still = worldItems_ > 0 && worldSignature_ == lastWorldSignature_;
    const bool cached = worldCache_ && cachedWorldSignature_ == worldSignature_ &&
                        cacheSize_.width == screen_.width && cacheSize_.height == screen_.height;
    if (!cached && !still) return false;
    if (!cached) {
        if (!worldCache_ || cacheSize_.width != screen_.width ||
            cacheSize_.height != screen_.height) {
            if (worldCache_) SDL_DestroyTexture(worldCache_);
            worldCache_ = nullptr;
            if (SDL_RenderTargetSupported(renderer_))
                worldCache_ =
                    SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      screen_.width, screen_.height);
            if (!worldCache_) return false;
            cacheSize_ = screen_;
            SDL_SetTextureBlendMode(worldCache_, SDL_BLENDMODE_NONE);
        }
        if (SDL_SetRenderTarget(renderer_, worldCache_) != 0) return false;
        SDL_RenderClear(renderer_);
        drawItems(0, worldItems_);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        cachedWorldSignature_ = worldSignature_;
    }
    SDL_RenderCopy(renderer_, worldCache_, nullptr, nullptr);
    return true;
}

void ScenePainter::drawItems(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const Item& item = items_[i];
        switch (item.kind) {
            case Kind::Quad:
                drawQuad(item);
                break;
            case Kind::Mesh:
                drawMesh(item);
                break;
            case Kind::Text:
                drawText(item);
                break;
            case Kind::Particles:
                drawParticles(item);
                break;
        }
    }
}

namespace {

SDL_Vertex vertex(const Affine2D& m, Vec2 local, int screenHeight, SDL_Color color, Vec2 uv) {
    const Vec2 p = m.apply(local);
    return {{p.x, static_cast<float>(screenHeight) - p.y}, color, {uv.x, uv.y}};
}

void drawRect(SDL_Renderer* renderer, SDL_Texture* texture, const Affine2D& m, Vec2 min, Vec2 max,
              int screenHeight, SDL_Color color) {
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Upright: the renderers' rectangle paths (a scaled blit or a fill in
        // software) are much cheaper than two textured triangles.
        const Vec2 low = m.apply(min), high = m.apply(max);
        const SDL_FRect rect{low.x, static_cast<float>(screenHeight) - high.y, high.x - low.x,
                             high.y - low.y};
        if (texture) {
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopyF(renderer, texture, nullptr, &rect);
        } else {
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer, &rect);
        }
        return;
    }
    const SDL_Vertex v[4] = {vertex(m, {min.x, max.y}, screenHeight, color, {0, 0}),
                             vertex(m, {max.x, max.y}, screenHeight, color, {1, 0}),
                             vertex(m, {max.x, min.y}, screenHeight, color, {1, 1}),
                             vertex(m, {min.x, min.y}, screenHeight, color, {0, 1})};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
}

}  // namespace

void ScenePainter::drawQuad(const Item& item) {
    SDL_Texture* t = nullptr;
    Vec2 min = item.min, max = item.max;
    if (const auto& sprite = item.image->sprite) {
        t = texture(*sprite);
        if (!t) return;
        if (item.image->preserveAspect && sprite->width > 0 && sprite->height > 0) {
            const float w = max.x - min.x, h = max.y - min.y;
            const float aspect =
                static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
            const float fw = std::min(w, h * aspect), fh = std::min(h, w / aspect);
            const Vec2 centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
            min = {centre.x - fw / 2, centre.y - fh / 2};
            max = {centre.x + fw / 2, centre.y + fh / 2};
        }
    }
    drawRect(renderer_, t, item.toScreen, min, max, screen_.height, sdlColor(item.color));
}

void ScenePainter::drawMesh(const Item& item) {
    const Mesh2D& mesh = *item.image->mesh;
    if (mesh.vertices.empty() || mesh.indices.empty()) return;
    const SDL_Color color = sdlColor(item.color);
    std::vector<SDL_Vertex>& vertices = vertices_;
    vertices.clear();
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Vec2& p : mesh.vertices) {
        const SDL_Vertex& v =
            vertices.emplace_back(vertex(item.toScreen, p, screen_.height, color, {0, 0}));
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    // Shapes out of view (most countries when the camera is close) cost the renderer nothing.
    if (right < 0 || bottom < 0 || left > static_cast<float>(screen_.width) ||
        top > static_cast<float>(screen_.height))
        return;
    // SDL checks every index against the vertex count.
    const auto* first = reinterpret_cast<const float*>(&vertices[0].position);
    const int stride = static_cast<int>(sizeof(SDL_Vertex));
    // An opaque shape replaces what is under it: the software renderer then
    // fills instead of blending every pixel.
    if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometryRaw(renderer_, nullptr, first, stride, &vertices[0].color, stride,
                          &vertices[0].tex_coord.x, stride, static_cast<int>(vertices.size()),
                          mesh.indices.data(), static_cast<int>(mesh.indices.size()),
                          sizeof(std::uint32_t));
    if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void ScenePainter::drawText(const Item& item) {
    const TextLabel& label = *item.label;
    const float scale = item.toScreen.uniformScale();
    if (scale <= 0) return;
    TextRequest request;
    request.text = label.text;
    request.pixelSize = static_cast<int>(std::lround(label.fontSize * scale));
    request.bold = label.bold;
    request.rich = item.rich;
    request.align = label.align;
    const float width = item.max.x - item.min.x;
    request.wrapWidth = width > 0 ? static_cast<int>(std::floor(width * scale)) : 0;
    if (request.pixelSize < 1) return;
    const TextTexture* text = text_.get(request);
    if (!text) return;
    // The text block in local units, placed by the alignment and centred upright.
    const float w = static_cast<float>(text->width) / scale,
                h = static_cast<float>(text->height) / scale;
    const float left = label.align == TextAlign::Left    ? item.min.x
                       : label.align == TextAlign::Right ? item.max.x - w
                                                         : (item.min.x + item.max.x - w) / 2;
    const float bottom = (item.min.y + item.max.y - h) / 2;
    drawRect(renderer_, text->texture, item.toScreen, {left, bottom}, {left + w, bottom + h},
             screen_.height, sdlColor(item.color));
}

void ScenePainter::drawParticles(const Item& item) {
    const ParticleEffect& p = *item.particles;
    const float t = p.lifetime > 0 ? std::clamp(p.elapsed() / p.lifetime, 0.0f, 1.0f) : 1.0f;
    Color c = mix(p.startColor, p.endColor, t);
    c.a *= item.color.a;
    const SDL_Color color = sdlColor(c);
    const float half = 6 * (1 - 0.5f * t);
    std::vector<SDL_Vertex>& vertices = vertices_;
    std::vector<int>& indices = indices_;
    vertices.clear();
    indices.clear();
    for (int i = 0; i < p.count; ++i) {
        const float angle = static_cast<float>(i) * 2.39996323f;
        // Fast at first, slowing as they fade.
        const float travel = p.speed * (0.35f + 0.65f * spread(i)) * p.elapsed() * (1 - 0.5f * t);
        const Vec2 at{std::cos(angle) * travel, std::sin(angle) * travel};
        const int first = static_cast<int>(vertices.size());
        for (const Vec2 corner :
             {Vec2{-half, half}, Vec2{half, half}, Vec2{half, -half}, Vec2{-half, -half}})
            vertices.push_back(vertex(item.toScreen, at + corner, screen_.height, color, {0, 0}));
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
    }
    if (vertices.empty()) return;
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

}  // namespace flagtable
