/*
 * Turns the scenes into a flat list of draw items and a running signature over them. A whole walk
 * goes through the world first, setting its canvases aside, then draws those by sorting order;
 * when the world is kept, its items stay and only the canvases are walked again. `visit` carries
 * place, alpha and layer down the tree, `addItems` makes items of the components, and `add` drops,
 * hashes or appends them. Label layouts are remembered from build to build, for as long as the
 * glyph atlas keeps its generation.
 */
#include "platform/draw_list_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/camera.h"
#include "platform/hasher.h"
#include "platform/label_layout.h"
#include "platform/particle_effect.h"
#include "platform/runtime.h"
#include "platform/typesetter.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// The lowest value there is, so no canvas can sort before the world.
constexpr std::int64_t kWorldLayer = std::numeric_limits<std::int64_t>::min();

// The part of a sprite's rectangle it fills when kept in aspect.
std::pair<Vec2, Vec2> fitAspect(const Sprite& sprite, Vec2 min, Vec2 max) {
    // A sprite without a size has no aspect to keep and would divide by zero below; it fills the
    // rectangle.
    if (sprite.width <= 0 || sprite.height <= 0) return {min, max};
    const float w = max.x - min.x, h = max.y - min.y;
    const float aspect = static_cast<float>(sprite.width) / static_cast<float>(sprite.height);
    // A 200 x 100 sprite in a 100 x 100 rectangle has aspect 2: fw = min(100, 200) = 100, fh =
    // min(100, 50) = 50, centred.
    const float fw = std::min(w, h * aspect), fh = std::min(h, w / aspect);
    const Vec2 centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
    return {{centre.x - fw / 2, centre.y - fh / 2}, {centre.x + fw / 2, centre.y + fh / 2}};
}

// Whatever changes the picture has to be added here. The clip can stay out because it follows from
// the screen size, which `walkWorld` hashes first.
void hashItem(Hasher& h, const DrawItem& item) {
    h.add(static_cast<int>(item.kind));
    h.add(item.toScreen);
    h.add(item.min);
    h.add(item.max);
    h.add(item.color);
    if (item.sprite) h.add(item.sprite->id);
    if (item.mesh) {
        h.add(item.mesh->id);
        h.add(item.mesh->indices.size());
    }
    if (item.text) h.add(item.textSignature);
    if (item.kind == DrawKind::Particles) {
        const ParticleBurst& p = item.particles;
        h.add(std::array<float, 4>{p.elapsed, p.lifetime, p.speed, static_cast<float>(p.count)});
        h.add(p.startColor);
        h.add(p.endColor);
    }
}

// Where the particles of a burst can reach, with their size.
std::pair<Vec2, Vec2> particleBounds(const ParticleBurst& burst) {
    // `spread` and the slowing factor are at most 1, so no particle travels further than speed
    // times elapsed. Speed 100 after 0.5 seconds reaches 50 + 6 = 56.
    const float reach = std::abs(burst.speed) * burst.elapsed + kParticleHalfSize;
    return {{-reach, -reach}, {reach, reach}};
}

}  // namespace

DrawListBuilder::Role DrawListBuilder::role(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, r] : roles_) {
        if (known == type) return r;
    }
    // Once per concrete type: casts are too slow for every object of every frame.
    Role r = Role::Other;
    // Rich text is tested before plain text: a rich label is a `TextLabel` too and would otherwise
    // get the plain role.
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

const DrawList& DrawListBuilder::build(const Runtime& runtime, ScreenSize screen, bool worldKept) {
    // A glyph atlas that starts over mid-walk leaves the texts before it
    // pointing into the old one: walk again, their layouts then renewed.
    const std::uint64_t generation = text_.atlas().generation();
    // World items hold pixel positions, so they can be kept only after an earlier whole walk and
    // on a screen of the same size.
    bool whole = !(worldKept && worldWalked_ && list_.screen == screen);
    if (whole) {
        walk(runtime, screen);
    } else {
        // Back to the world's items and the signature as it stood after them, so the canvas items
        // hash on from the same point as in a whole walk.
        list_.items.resize(list_.worldItems);
        list_.signature = list_.worldSignature;
        walkCanvases();
    }
    if (text_.atlas().generation() != generation) {
        walk(runtime, screen);
        whole = true;
    }
    text_.endFrame();
    // Labels of a kept world are in use although only whole walks meet them.
    if (whole) forgetUnusedLabels();
    // The builder's own list, which the next build overwrites.
    return list_;
}

void DrawListBuilder::walk(const Runtime& runtime, ScreenSize screen) {
    // While this is set, `visit` notes canvases in `worldCanvases_`. It must be off before
    // `walkCanvases`, which loops over that vector and would otherwise add to it during the loop.
    walkingWorld_ = true;
    walkWorld(runtime, screen);
    walkingWorld_ = false;
    walkCanvases();
    worldWalked_ = true;
    ++worldWalks_;
}

void DrawListBuilder::walkWorld(const Runtime& runtime, ScreenSize screen) {
    list_.items.clear();
    list_.screen = screen;
    list_.atlas = &text_.atlas();
    const Camera* camera = runtime.mainCamera();
    list_.clear = camera ? camera->background : Color{0, 0, 0, 1};
    Hasher hash;
    hash.add(screen.width);
    hash.add(screen.height);
    hash.add(list_.clear);
    list_.signature = hash.value();

    // Without a usable camera world objects add no items, but the tree is still walked for the
    // canvases in it. The size test also keeps `pixelsPerUnit` from dividing by zero.
    worldVisible_ = camera && camera->orthographicSize > 0;
    Carried world;
    world.layer = kWorldLayer;
    if (worldVisible_) {
        const Vec3 eye = camera->gameObject().worldPosition();
        const float ppu = camera->pixelsPerUnit(screen);
        // The same mapping as `Camera::worldToScreen`, as one transform. At 1280 x 720 and size 5,
        // ppu is 72; with the eye at x 2, a point at x 3 lands at 640 - 144 + 216 = 712.
        world.rootToScreen = Affine2D::translation({screen.width * 0.5f - eye.x * ppu,
                                                    screen.height * 0.5f - eye.y * ppu}) *
                             Affine2D::rotationScale(0, {ppu, ppu});
    }
    worldCanvases_.clear();
    // The active scene may be null. The persistent scene comes second, so its world items draw
    // over the active scene's.
    for (const Scene* scene :
         {static_cast<const Scene*>(runtime.activeScene()), &runtime.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->roots().size(); ++i) visit(*scene->roots()[i], world);
    }
    // Taken before the canvases are walked: this is the state a later build with a kept world
    // returns to.
    list_.worldItems = list_.items.size();
    list_.worldSignature = list_.signature;
}

void DrawListBuilder::walkCanvases() {
    canvases_.clear();
    // Visiting each canvas again under its world parent queues it afresh, with its present sorting
    // order and enabled state.
    for (const auto& [object, parent] : worldCanvases_) visit(*object, parent);
    // Stable, so canvases of equal sorting order stay in tree order.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const auto& a, const auto& b) { return a.second.layer < b.second.layer; });
    const auto found = std::move(canvases_);
    canvases_.clear();
    // `carried.world` is false by now, so this visit passes the queueing and draws the canvas with
    // its children. A canvas nested inside is drawn in place, in the outer one's layer.
    for (const auto& [object, carried] : found) visit(*object, carried);
}

void DrawListBuilder::visit(const GameObject& object, const Carried& parent) {
    // Hides everything below the object as well.
    if (object.destroyed() || !object.activeInHierarchy()) return;
    const Canvas* canvas = nullptr;
    const UIGroup* group = nullptr;
    for (const auto& component : object.components()) {
        if (component->destroyed()) continue;
        const Role r = role(*component);
        if (r == Role::Canvas && !canvas) canvas = static_cast<const Canvas*>(component.get());
        if (r == Role::Group && !group) group = static_cast<const UIGroup*>(component.get());
    }
    Carried carried = parent;
    if (canvas) {
        // Leaves out the whole subtree; in a world walk the canvas is not noted for later either.
        if (!canvas->enabled()) return;
        carried.world = false;
        carried.rootToScreen = canvas->toScreen(list_.screen);
        carried.frame = {{}, canvas->size(list_.screen), object.rect().pivot};
        if (parent.world) {
            // Drawn after the world, by sorting order.
            carried.layer = canvas->sortingOrder;
            // Queued before the object's own group is applied, so that group's alpha counts once,
            // in the second visit.
            canvases_.emplace_back(&object, carried);
            // A walk of the canvases alone starts again from here.
            if (walkingWorld_) worldCanvases_.emplace_back(&object, parent);
            return;
        }
    } else {
        carried.frame = placeChild(parent.frame, object);
    }
    // Groups multiply down the tree: 0.5 inside 0.5 leaves 0.25.
    if (group && group->enabled()) carried.alpha *= group->alpha;
    if (!carried.world || worldVisible_) addItems(object, carried);
    for (const auto& child : object.children()) visit(*child, carried);
}

void DrawListBuilder::addItems(const GameObject& object, const Carried& carried) {
    const float alpha = carried.alpha;
    for (const auto& component : object.components()) {
        if (component->destroyed() || !component->enabled()) continue;
        const Role r = role(*component);
        switch (r) {
            case Role::Image: {
                const auto* image = static_cast<const Image*>(component.get());
                const Color c = image->color->withAlpha(image->color->a * alpha);
                // Leaves only the switch; the object's other components still get their turn.
                if (c.a <= 0) break;
                DrawItem item = itemOf(object, carried);
                item.kind = image->mesh ? DrawKind::Mesh : DrawKind::Quad;
                item.min = carried.frame.min();
                item.max = carried.frame.max();
                item.color = c;
                item.mesh = image->mesh;
                // A mesh takes precedence: the sprite is then dropped, and the bounds come from
                // the vertices instead of the frame.
                item.sprite = image->mesh ? nullptr : *image->sprite;
                if (item.sprite && image->preserveAspect)
                    std::tie(item.min, item.max) = fitAspect(*item.sprite, item.min, item.max);
                if (item.mesh) std::tie(item.min, item.max) = meshBounds(*item.mesh);
                add(std::move(item));
                break;
            }
            case Role::Text:
            case Role::RichText: {
                const auto* label = static_cast<const TextLabel*>(component.get());
                const Color c = label->color->withAlpha(label->color->a * alpha);
                if (c.a <= 0 || label->text->empty()) break;
                addText(itemOf(object, carried), carried.frame, *label, r == Role::RichText, c);
                break;
            }
            case Role::Particles: {
                const auto* effect = static_cast<const ParticleEffect*>(component.get());
                if (!effect->playing() || alpha <= 0) break;
                DrawItem item = itemOf(object, carried);
                item.kind = DrawKind::Particles;
                item.particles = {effect->count, effect->elapsed(),  effect->lifetime,
                                  effect->speed, effect->startColor, effect->endColor};
                std::tie(item.min, item.max) = particleBounds(item.particles);
                // The burst brings its own colours, so the item adds nothing but the alpha of the
                // groups.
                item.color = {1, 1, 1, alpha};
                add(std::move(item));
                break;
            }
            default:
                break;
        }
    }
}

DrawItem DrawListBuilder::itemOf(const GameObject& object, const Carried& carried) const {
    DrawItem item;
    item.object = &object;
    item.toScreen = carried.rootToScreen * carried.frame.toRoot;
    item.key.layer = carried.layer;
    return item;
}

std::pair<Vec2, Vec2> DrawListBuilder::meshBounds(const Mesh2D& mesh) {
    // Measured once per id, so a mesh whose vertices change needs a new id to get new bounds.
    auto [it, added] = meshBounds_.try_emplace(mesh.id);
    if (added) {
        Vec2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
        for (const Vec2& p : mesh.vertices) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        // No vertices would leave the infinite start values; an empty mesh gets a default
        // rectangle instead.
        it->second = mesh.vertices.empty() ? std::pair<Vec2, Vec2>{} : std::pair{low, high};
    }
    return it->second;
}

bool DrawListBuilder::LabelMemo::matches(const TextLabel& label, bool isRich, Vec2 boxSize,
                                         float drawnScale, std::uint64_t atlasGeneration) const {
    // A layout points into the atlas of its generation and is useless after a restart. Position
    // and colour are not compared because `addText` sets both anew each time.
    return placed.layout && placed.layout->atlasGeneration == atlasGeneration &&
           text == label.text && fontSize == label.fontSize && minFontSize == label.minFontSize &&
           bold == label.bold && rich == isRich && align == label.align && size == boxSize &&
           scale == drawnScale;
}

void DrawListBuilder::addText(DrawItem item, const RectFrame& frame, const TextLabel& label,
                              bool rich, Color color) {
    // Most labels are the same from frame to frame: their last layout serves
    // without asking the typesetter.
    const float scale = item.toScreen.uniformScale();
    // Makes an empty entry for a new label, which cannot match as it has no layout yet.
    LabelMemo& memo = labels_[&label];
    memo.lastBuild = builds_;
    if (memo.matches(label, rich, frame.size, scale, text_.atlas().generation())) {
        memo.placed.boxToScreen = boxToScreen(item.toScreen, frame, scale);
    } else {
        auto placed = placeLabel(text_, label, rich, frame, item.toScreen);
        if (!placed) {
            // `memo` refers to the erased entry, so nothing may use it after this.
            labels_.erase(&label);
            return;
        }
        memo = {label.text, label.fontSize, label.minFontSize,  label.bold, rich, label.align,
                frame.size, scale,          std::move(*placed), builds_};
    }
    item.kind = DrawKind::Text;
    item.toScreen = memo.placed.boxToScreen;
    item.max = memo.placed.box;
    item.color = color;
    item.text = memo.placed.layout;
    item.textSignature = memo.placed.signature;
    add(std::move(item));
}

void DrawListBuilder::forgetUnusedLabels() {
    constexpr std::uint64_t kKeepBuilds = 64;
    // Counts whole walks only and sweeps at every 64th. A label last used at 10 survives the sweep
    // at 64 (54 behind) and goes at 128 (118 behind).
    if (++builds_ % kKeepBuilds != 0) return;
    std::erase_if(
        labels_, [&](const auto& entry) { return builds_ - entry.second.lastBuild > kKeepBuilds; });
}

void DrawListBuilder::add(DrawItem item) {
    item.clip = {0, 0, static_cast<float>(list_.screen.width),
                 static_cast<float>(list_.screen.height)};
    // What lies wholly off the screen costs the backend nothing.
    if (!item.bounds().intersects(item.clip)) return;
    // The index in the full list, so it keeps rising across layers; items dropped above take no
    // number and leave the signature alone.
    item.key.sequence = static_cast<std::uint32_t>(list_.items.size());
    // Starts from the signature so far, so the result covers the items before this one too.
    Hasher h(list_.signature);
    hashItem(h, item);
    list_.signature = h.value();
    list_.items.push_back(std::move(item));
}

}  // namespace flagtable
