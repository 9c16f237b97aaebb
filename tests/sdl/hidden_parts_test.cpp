/*
 * Tests leaving out the triangles of a mesh that a later item, a copy of those triangles, paints
 * over. Map builds a list in which the land's indices end in a shifted copy of the island. The
 * first test asks HiddenParts what is left of the land, case by case; the second draws the list
 * through two painters, one given the copies and one not, and compares the pixels. Both depend on
 * the land's copy entry agreeing with its mesh and with the places of the items.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sdl/hidden_parts.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sdl_color.h"
#include "platform/ui.h"
#include "scenes/shapes.h"

namespace flagtable {
namespace {

constexpr ScreenSize kScreen{160, 100};

// Land of two parts, a square and a disc; a copy of the disc, 10 units less,
// is an island drawn over the land at (40, 50) + (10, 0).
struct Map {
    std::shared_ptr<Mesh2D> land = std::make_shared<Mesh2D>();
    std::shared_ptr<Mesh2D> island = std::make_shared<Mesh2D>(*shapes::disc(20));
    DrawList list;

    Map() {
        // Says that no two triangles overlap, which the translucent cases need: blended, a doubly
        // covered pixel would be painted twice.
        island->trianglesApart = true;
        land->vertices = {{-30, -30}, {-5, -30}, {-5, 30}, {-30, 30}};
        land->indices = {0, 1, 2, 0, 2, 3};
        // The square takes vertices 0 to 3, so the disc's indices move up by 4 to reach their own
        // vertices.
        const auto first = static_cast<std::uint32_t>(land->vertices.size());
        for (const Vec2 v : island->vertices) land->vertices.push_back({v.x + 10, v.y});
        for (const std::uint32_t i : island->indices) land->indices.push_back(first + i);
        // The copy starts at index 6, after the square's two triangles, and has as many indices as
        // the island. (10, 0) is the shift given to its vertices above, so it falls on the island
        // only where the items stand that far apart: 40 + 10 = 50.
        land->copies.push_back({6, island->indices.size(), island->id, {10, 0}});
        list.screen = kScreen;
        list.clear = {0, 0, 0.3f, 1};
        list.items = {mesh(0, land, {40, 50}, {0.5f, 0.5f, 0.5f, 1}),
                      mesh(1, island, {50, 50}, {0.9f, 0.6f, 0.2f, 1})};
        list.worldItems = 2;
        list.signature = list.worldSignature = 1;
    }
    static DrawItem mesh(int object, std::shared_ptr<const Mesh2D> shape, Vec2 at, Color colour) {
        static const char places[4] = {};
        DrawItem i;
        i.kind = DrawKind::Mesh;
        i.object = reinterpret_cast<const GameObject*>(&places[object]);
        i.toScreen = Affine2D::translation(at);
        i.min = {-40, -40};
        i.max = {40, 40};
        i.color = colour;
        i.clip = {0, 0, static_cast<float>(kScreen.width), static_cast<float>(kScreen.height)};
        i.mesh = std::move(shape);
        return i;
    }
};

TEST(HiddenParts, ACopyDrawnOpaqueAfterAtTheSamePlaceHidesItsPart) {
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* what;
        std::function<void(DrawList&)> change;
        // Expected when find is told that translucent copies may not hide.
        bool hidden;
        // Where a translucent copy may hide: whether it does, and blended onto the land.
        bool hiddenByTranslucent;
        bool onto = false;
    };
    const auto translucent = [](DrawList& l) { l.items[1].color.a = 0.98f; };
    const Case cases[] = {
        {"the island opaque over the land", [](DrawList&) {}, true, true},
        {"the island a hair's breadth off", [](DrawList& l) { l.items[1].toScreen.tx += 1e-4f; },
         true, true},
        {"the island translucent", translucent, false, true, true},
        {"the island translucent over translucent land",
         [&](DrawList& l) {
             translucent(l);
             l.items[0].color.a = 0.5f;
         },
         false, false},
        {"the island translucent, its triangles not known apart",
         [&](DrawList& l) {
             translucent(l);
             auto mesh = std::make_shared<Mesh2D>(*l.items[1].mesh);
             mesh->trianglesApart = false;
             l.items[1].mesh = mesh;
         },
         false, false},
        {"the island translucent, a shape between",
         [&](DrawList& l) {
             translucent(l);
             l.items.insert(l.items.begin() + 1,
                            Map::mesh(2, shapes::disc(5), {60, 50}, {1, 0, 0, 1}));
             // The island is now item 2 and must still count as part of the world; with 2 left
             // here the case would test the interface rule instead.
             l.worldItems = 3;
         },
         false, false},
        {"the island elsewhere", [](DrawList& l) { l.items[1].toScreen.ty += 0.5f; }, false, false},
        {"the island drawn first", [](DrawList& l) { std::swap(l.items[0], l.items[1]); }, false,
         false},
        {"the island on the interface over the world", [](DrawList& l) { l.worldItems = 1; }, false,
         false},
        {"the island clipped",
         [](DrawList& l) {
             l.items[1].clip = {0, 0, 60, 100};
         },
         false, false},
    };
    for (const Case& c : cases) {
        for (const bool translucentHides : {false, true}) {
            // A fresh map each time, since the change writes into its list.
            Map map;
            c.change(map.list);
            HiddenParts hidden;
            hidden.find(map.list, translucentHides);
            const bool expected = translucentHides ? c.hiddenByTranslucent : c.hidden;
            // One case swaps the two items and one puts a third between them, so both places are
            // looked up: the land is at 0 or 1, the island last or, after the swap, at 0.
            const std::size_t landAt = map.list.items[0].mesh == map.land ? 0 : 1;
            const std::size_t islandAt =
                map.list.items.back().mesh == map.land ? 0 : map.list.items.size() - 1;
            const HiddenParts::Left left = hidden.of(landAt);
            EXPECT_EQ(left.hiddenBy, expected ? 1u : 0u) << c.what;
            // With the disc left out, only the square's six indices remain.
            const std::vector<std::uint32_t> square{0, 1, 2, 0, 2, 3};
            if (expected) {
                EXPECT_EQ(std::vector<std::uint32_t>(left.indices.begin(), left.indices.end()),
                          square)
                    << c.what;
            } else {
                EXPECT_EQ(left.indices.size(), map.land->indices.size()) << c.what;
            }
            const std::optional<Color> onto = hidden.of(islandAt).onto;
            EXPECT_EQ(onto.has_value(), translucentHides && c.onto) << c.what;
            if (onto) {
                EXPECT_EQ(sdlColor(*onto).r, sdlColor(grey).r) << c.what;
            }
        }
    }
}

// A painter on SDL's software renderer over a plain surface.
struct Screen {
    // Members are destroyed in reverse order, the painter first and the surface last, since the
    // renderer draws into the surface and the painter uses the renderer.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer{nullptr, SDL_DestroyRenderer};
    std::unique_ptr<ScenePainter> painter;

    // Each step needs the one before; when one fails the painter stays null, which must be tested
    // before draw.
    Screen() {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kScreen.width, kScreen.height, 32,
                                                     SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        if (renderer) painter = std::make_unique<ScenePainter>(renderer.get());
    }
    std::vector<std::uint32_t> draw(const DrawList& list) {
        painter->draw(list, {});
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreen.width) * kScreen.height);
        SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             kScreen.width * 4);
        return pixels;
    }
};

// Leaving the hidden part out changes no pixel, and when the island fades the
// land under it is drawn again, or the island blended onto it: frame by frame
// the pictures of a painter that knows nothing of copies.
TEST(HiddenParts, ThePicturesAreThoseOfTheWholeLandFrameByFrame) {
    // Both painters live through all the frames, so anything one keeps from an earlier frame is
    // tested too.
    Screen withCopies, without;
    if (!withCopies.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    Map map;
    auto plain = std::make_shared<Mesh2D>(*map.land);
    plain->copies.clear();
    // From opaque through faded to invisible and back, so the hidden part has to return and go
    // again.
    for (const float alpha : {1.0f, 0.5f, 0.0f, 0.3f, 0.75f, 1.0f}) {
        map.list.items[1].color.a = alpha;
        ++map.list.signature;
        ++map.list.worldSignature;
        // Copied after the changes, so both lists have the same colours and signatures and differ
        // only in the land's mesh.
        DrawList plainList = map.list;
        plainList.items[0].mesh = plain;
        EXPECT_EQ(withCopies.draw(map.list), without.draw(plainList)) << "alpha " << alpha;
    }
}

}  // namespace
}  // namespace flagtable

#endif
