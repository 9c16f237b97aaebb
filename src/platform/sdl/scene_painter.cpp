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
    for (auto& [file, t] : textures_) {
        if (t) SDL_DestroyTexture(t);
    }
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
    std::vector<const GameObject*> roots;
    runtime.forEachObject([&](GameObject& o) {
        if (!o.parent()) roots.push_back(&o);
    });
    std::vector<const GameObject*> canvases;
    for (const GameObject* root : roots) visit(*root, worldToScreen, 1, true, &canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const GameObject* a, const GameObject* b) {
                         return a->getComponent<Canvas>()->sortingOrder <
                                b->getComponent<Canvas>()->sortingOrder;
                     });
    for (const GameObject* canvas : canvases) {
        float alpha = 1;
        for (const GameObject* o = canvas->parent(); o; o = o->parent()) {
            if (const auto* g = o->getComponent<UIGroup>(); g && g->enabled()) alpha *= g->alpha;
        }
        visit(*canvas, shift_ * canvas->getComponent<Canvas>()->toScreen(screen), alpha, false,
              nullptr);
    }
}

void ScenePainter::visit(const GameObject& object, const Affine2D& root, float alpha, bool world,
                         std::vector<const GameObject*>* canvases) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    if (const auto* canvas = object.getComponent<Canvas>(); canvas && world) {
        if (canvas->enabled()) canvases->push_back(&object);
        return;
    }
    if (const auto* group = object.getComponent<UIGroup>(); group && group->enabled())
        alpha *= group->alpha;
    if (!world || worldVisible_) {
        const Affine2D m = root * object.matrixToRoot();
        const Vec2 size = object.rectSize();
        const Vec2 pivot = object.rect().pivot;
        const Vec2 min{-size.x * pivot.x, -size.y * pivot.y};
        const Vec2 max{size.x * (1 - pivot.x), size.y * (1 - pivot.y)};
        for (const auto& component : object.components()) {
            if (component->destroyed() || !component->enabled()) continue;
            if (const auto* image = dynamic_cast<const Image*>(component.get())) {
                const Color c = image->color.withAlpha(image->color.a * alpha);
                if (c.a <= 0) continue;
                add({image->mesh ? Kind::Mesh : Kind::Quad, m, min, max, c, image, nullptr,
                     nullptr});
            } else if (const auto* label = dynamic_cast<const TextLabel*>(component.get())) {
                const Color c = label->color.withAlpha(label->color.a * alpha);
                if (c.a <= 0 || label->text.empty()) continue;
                add({Kind::Text, m, min, max, c, nullptr, label, nullptr});
            } else if (const auto* particles =
                           dynamic_cast<const ParticleEffect*>(component.get())) {
                if (!particles->playing() || alpha <= 0) continue;
                add({Kind::Particles, m, min, max, Color{1, 1, 1, alpha}, nullptr, nullptr,
                     particles});
            }
        }
    }
    for (const auto& child : object.children()) {
        // A canvas inside a canvas lays itself out on the screen.
        const auto* nested = world ? nullptr : child->getComponent<Canvas>();
        if (nested && !nested->enabled()) continue;
        visit(*child, nested ? shift_ * nested->toScreen(screen_) : root, alpha, world, canvases);
    }
}

void ScenePainter::add(const Item& item) {
    Hasher h(signature_);
    h.add(static_cast<int>(item.kind));
    h.add(item.toScreen);
    h.add(item.min);
    h.add(item.max);
    h.add(item.color);
    if (item.image) {
        h.add(item.image->sprite ? item.image->sprite->file.string() : std::string());
        h.add(item.image->preserveAspect);
        h.add(item.image->mesh.get());
        if (item.image->mesh) h.add(item.image->mesh->indices.size());
    }
    if (item.label) {
        h.add(item.label->text);
        h.add(item.label->fontSize);
        h.add(item.label->bold);
        h.add(item.label->align);
        h.add(dynamic_cast<const RichTextLabel*>(item.label) != nullptr);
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
    const std::string file = sprite.file.string();
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    SDL_Texture* t = IMG_LoadTexture(renderer_, file.c_str());
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures_[file] = t;  // a failed load is not tried again
    return t;
}

void ScenePainter::draw() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(clear_.r), byte(clear_.g), byte(clear_.b), 255);
    SDL_RenderClear(renderer_);
    for (const Item& item : items_) {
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
    text_.endFrame();
}

namespace {

SDL_Vertex vertex(const Affine2D& m, Vec2 local, int screenHeight, SDL_Color color, Vec2 uv) {
    const Vec2 p = m.apply(local);
    return {{p.x, static_cast<float>(screenHeight) - p.y}, color, {uv.x, uv.y}};
}

void drawRect(SDL_Renderer* renderer, SDL_Texture* texture, const Affine2D& m, Vec2 min, Vec2 max,
              int screenHeight, SDL_Color color) {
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
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const Vec2& p : mesh.vertices)
        vertices.push_back(vertex(item.toScreen, p, screen_.height, color, {0, 0}));
    std::vector<int> indices;
    indices.reserve(mesh.indices.size());
    for (std::uint32_t i : mesh.indices) {
        if (i >= mesh.vertices.size()) return;
        indices.push_back(static_cast<int>(i));
    }
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void ScenePainter::drawText(const Item& item) {
    const TextLabel& label = *item.label;
    const float scale = item.toScreen.uniformScale();
    if (scale <= 0) return;
    TextRequest request;
    request.text = label.text;
    request.pixelSize = static_cast<int>(std::lround(label.fontSize * scale));
    request.bold = label.bold;
    request.rich = dynamic_cast<const RichTextLabel*>(&label) != nullptr;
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
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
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
