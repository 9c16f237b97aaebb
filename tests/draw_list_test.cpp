/*
 * Builds one small scene with a world shape and two canvases, boots a test runtime on it and
 * checks the draw list that comes out: its order, alpha, rectangles, text layout and signatures.
 * The fixture runs one frame before each test, and its helpers look through the list by object
 * name. Some tests then change the scene and ask for the list again without running a frame, so
 * they rely on drawList() showing the current state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/text_layout.h"
#include "platform/ui.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

// The Image is what gives the object an entry in the draw list; `inner`, made without one, gets no
// entry of its own.
GameObject& box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                Color colour = {}) {
    GameObject& o = parent.createChild(name);
    o.setLocalPosition({position.x, position.y, 0});
    o.setSizeDelta(size);
    o.addComponent<Image>().color = colour;
    return o;
}

// A world shape under a camera, and two canvases whose scene order is the
// reverse of their sorting order.
void buildScene(Scene& s) {
    GameObject& camera = s.createRoot("Main Camera");
    camera.setTag(std::string(kMainCameraTag));
    camera.addComponent<Camera>().orthographicSize = 10;
    GameObject& land = s.createRoot("land");
    auto mesh = std::make_shared<Mesh2D>();
    mesh->vertices = {{-2, -1}, {2, -1}, {0, 3}};
    mesh->indices = {0, 1, 2};
    land.addComponent<Image>().mesh = mesh;

    s.createRoot("EventSystem").addComponent<EventSystem>();
    GameObject& top = s.createRoot("Top");
    top.addComponent<Canvas>().sortingOrder = 5;
    box(top, "banner", {0, 400}, {600, 100});

    GameObject& back = s.createRoot("Back");
    back.addComponent<Canvas>().sortingOrder = -1;
    GameObject& panel = box(back, "panel", {0, 0}, {800, 400}, {1, 1, 1, 0.8f});
    // The quarter turn swaps the panel's sides on screen and carries over to `mark` below it, so
    // the rectangle and tap checks cover a turned parent too.
    panel.setLocalRotationZ(90);
    panel.addComponent<UIGroup>().alpha = 0.5f;
    GameObject& inner = panel.createChild("inner");
    inner.addComponent<UIGroup>().alpha = 0.5f;
    box(inner, "mark", {-200, 50}, {100, 60}, {1, 1, 1, 0.8f});
    box(back, "gone", {5000, 0}, {100, 100});  // wholly off the screen
    box(back, "clear", {0, 0}, {100, 100}, {1, 1, 1, 0});
    GameObject& label = back.createChild("label");
    label.setSizeDelta({1200, 200});
    auto& text = label.addComponent<TextLabel>();
    text.text = "Saint-Vincent-et-les-Grenadines";
    text.fontSize = 60;
}

struct DrawListTest : ::testing::Test {
    TestRuntime t{buildScene};
    void SetUp() override {
        t.boot();
        t.frames(1);
    }
    const DrawList& list() { return t.runtime->drawList(); }
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (const DrawItem& item : list().items) names.push_back(item.object->name());
        return names;
    }
    // The reference points into the runtime's list, so tests fetch the item again after they
    // change the scene. A name that was not drawn throws, which fails the test with that name.
    const DrawItem& itemOf(const std::string& name) {
        for (const DrawItem& item : list().items) {
            if (item.object->name() == name) return item;
        }
        throw std::runtime_error("nothing drawn for " + name);
    }
};

TEST_F(DrawListTest, WorldFirstThenCanvasesBySortingOrderParentsBeforeChildren) {
    EXPECT_EQ(order(), (std::vector<std::string>{"land", "panel", "mark", "label", "banner"}))
        << "off-screen and transparent things are left out";
    EXPECT_EQ(list().worldItems, 1u);
    // The keys rise strictly, so no two items tie and the order is fully settled by the key.
    for (std::size_t i = 1; i < list().items.size(); ++i)
        EXPECT_LT(list().items[i - 1].key, list().items[i].key) << i;
    for (const DrawItem& item : list().items)
        EXPECT_EQ(item.clip, (ScreenRect{0, 0, 1280, 720})) << item.object->name();
}

TEST_F(DrawListTest, AlphaIsTheOwnColourTimesEveryGroupAbove) {
    // The panel carries its own group: 0.8 * 0.5 = 0.4. The mark lies below that group and the one
    // on `inner`, which gives 0.2. The banner has no group above it and keeps its full alpha.
    EXPECT_FLOAT_EQ(itemOf("panel").color.a, 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(itemOf("mark").color.a, 0.8f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(itemOf("banner").color.a, 1.0f);
}

TEST_F(DrawListTest, DrawnRectanglesAreTheOnesTapsHit) {
    for (const char* name : {"panel", "mark", "banner"}) {
        const DrawItem& item = itemOf(name);
        const GameObject& object = t.object(name);
        // The screen transform is worked out a second time from the object's frame and its canvas,
        // so a drawn corner that strays from the layout shows up here.
        const RectFrame frame = object.rectFrame();
        const Affine2D toScreen =
            object.getComponentInParent<Canvas>()->toScreen(list().screen) * frame.toRoot;
        EXPECT_EQ(item.min, frame.min()) << name;
        EXPECT_EQ(item.max, frame.max()) << name;
        EXPECT_EQ(item.toScreen.apply(item.min), toScreen.apply(frame.min())) << name;
        EXPECT_EQ(item.toScreen.apply(item.max), toScreen.apply(frame.max())) << name;
    }
    // The turned panel stands upright on screen: 400 wide, 800 high in reference pixels.
    const ScreenRect panel = itemOf("panel").bounds();
    // 400 and 800 reference pixels become 266.67 and 533.33 on a screen 720 high.
    EXPECT_NEAR(panel.w, 400 * 720.0f / 1080, 1e-3);
    EXPECT_NEAR(panel.h, 800 * 720.0f / 1080, 1e-3);
    // A tap inside the drawn rectangle of the mark, near its edge, reaches it.
    t.object("mark").addComponent<Button>();
    const ScreenRect mark = itemOf("mark").bounds();
    EXPECT_EQ(t.runtime->tap({mark.x + 1, mark.y + mark.h - 1}),
              t.object("mark").getComponent<Button>());
    // One pixel to the left of the mark lies outside its button, and no other object in the scene
    // has one, so the tap finds nothing.
    EXPECT_EQ(t.runtime->tap({mark.x - 1, mark.y + mark.h / 2}), nullptr);
}

TEST_F(DrawListTest, TextIsLaidOutAtTheDrawnSizeInsideItsBox) {
    const DrawItem& item = itemOf("label");
    ASSERT_TRUE(item.text);
    EXPECT_EQ(item.text->pixelSize, 40) << "60 reference pixels at 720/1080";
    // 1200 by 200 reference pixels times 720/1080.
    EXPECT_EQ(item.max, (Vec2{800, 133.333344f})) << "the box in drawn pixels";
    EXPECT_FALSE(item.text->glyphs.empty());
    const ScreenRect ink = boundsOnScreen(item.toScreen, item.text->inkMin, item.text->inkMax);
    const ScreenRect boxOnScreen = item.bounds();
    EXPECT_GE(ink.x, boxOnScreen.x);
    EXPECT_LE(ink.x + ink.w, boxOnScreen.x + boxOnScreen.w);
    // The label stands at the middle of a screen 1280 wide, so its ink should be centred on 640.
    EXPECT_NEAR(ink.x + ink.w / 2, 640, 2) << "centred";
}

TEST_F(DrawListTest, ALabelWithAFloorShrinksToFitItsBox) {
    auto& label = t.component<TextLabel>("label");
    // On screen this box is 280 by 66.7 pixels. With no floor set the text keeps its 40 px and
    // overflows; setting minFontSize below is what allows it to shrink.
    t.object("label").setSizeDelta({420, 100});
    EXPECT_FALSE(itemOf("label").text->fits) << "two lines of 40 px do not fit 67 px";
    label.minFontSize = 20;
    const TextLayout& shrunk = *itemOf("label").text;
    EXPECT_TRUE(shrunk.fits);
    EXPECT_LT(shrunk.pixelSize, 40);
    // 20 * 720 / 1080 is 13.33, so the bound of 14 expects the floor to be rounded up.
    EXPECT_GE(shrunk.pixelSize, 14) << "20 reference pixels at 720/1080, rounded";
}

TEST_F(DrawListTest, SignatureChangesWithThePictureOnly) {
    const std::uint64_t first = list().signature;
    const std::uint64_t world = list().worldSignature;
    t.frames(3);
    EXPECT_EQ(list().signature, first) << "nothing moved";
    t.object("mark").setLocalRotationZ(3);
    EXPECT_NE(list().signature, first);
    EXPECT_EQ(list().worldSignature, world) << "the world stood still";
    t.object("mark").setLocalRotationZ(0);
    // Turning the mark back must give the first value again: the signature follows from the
    // content and does not count changes.
    EXPECT_EQ(list().signature, first);
    t.component<TextLabel>("label").text = "Congo-Brazzaville";
    EXPECT_NE(list().signature, first);
    t.backend.setScreen({1024, 768});
    EXPECT_NE(list().screen.width, 1280);
}

TEST_F(DrawListTest, TheHeadlessBackendDrawsOnlyWhenAsked) {
    EXPECT_TRUE(t.backend.lastDrawList().items.empty()) << "no list built for nobody";
    // Lists are kept only from the next frame on, so a frame has to run before the backend's copy
    // can be compared.
    t.backend.keepDrawLists(true);
    t.frames(1);
    EXPECT_EQ(t.backend.lastDrawList().items.size(), list().items.size());
    EXPECT_EQ(t.backend.lastDrawList().signature, list().signature);
}

}  // namespace
}  // namespace flagtable
