/*
 * Builds a small canvas scene and checks layout, hit-testing and the behaviour of buttons, toggles
 * and sliders. Taps enter in screen pixels counted from the bottom left, pass the event gate, are
 * matched against the controls through canvas scale and rotation, and end in a callback that
 * records into a vector. The tests change the screen size, the group flags or the active state
 * first and then look at what was recorded. A last test checks the canvas scale without any scene.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

// The position is an offset from the child's anchors, so moving the anchors afterwards, as the
// fixture does for the corner, moves the control too. The Image gives it a surface that can catch
// taps.
GameObject& addControl(GameObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    GameObject& o = parent.createChild(name);
    o.setLocalPosition({position.x, position.y, 0});
    o.setSizeDelta(size);
    o.addComponent<Image>();
    return o;
}

struct UiFixture : ::testing::Test {
    std::vector<std::string> pressed;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* overlay = nullptr;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    // Comes after the fields its callback fills, so their initialisers cannot overwrite what the
    // scene stored.
    TestRuntime t{[this](Scene& s) {
        canvas = &s.createRoot("Canvas");
        canvas->addComponent<Canvas>();  // 1920x1080 reference
        s.createRoot("EventSystem").addComponent<EventSystem>();
        // A button in the bottom-left corner, anchored there.
        GameObject& corner = addControl(*canvas, "corner", {100, 50}, {200, 100});
        corner.setAnchors({0, 0}, {0, 0});
        corner.addComponent<Button>().onClick = [this] { pressed.push_back("corner"); };
        // A panel turned upside down for the player across the table.
        panel = &addControl(*canvas, "panel", {0, 0}, {400, 200});
        panel->setLocalRotationZ(180);
        panel->addComponent<UIGroup>();
        GameObject& answer = addControl(*panel, "answer", {-100, 50}, {100, 50});
        answer.addComponent<Button>().onClick = [this] { pressed.push_back("answer"); };
        toggle = &addControl(*canvas, "toggle", {600, 300}, {80, 80}).addComponent<Toggle>();
        GameObject& sliderObject = addControl(*canvas, "slider", {0, -400}, {1000, 40});
        slider = &sliderObject.addComponent<Slider>();
        // Four units over a width of 1000 make 250 pixels per unit at the reference size.
        slider->minValue = 2;
        slider->maxValue = 6;
        slider->wholeNumbers = true;
        // A full-screen overlay, hidden, that catches taps when shown.
        overlay = &addControl(*canvas, "overlay", {0, 0}, {0, 0});
        // Anchored to opposite corners with a size of zero, it takes the full size of the canvas.
        overlay->setAnchors({0, 0}, {1, 1});
        overlay->setActive(false);
    }};
    void SetUp() override { t.boot(); }
    // Returns the control that took the tap, or null when none did.
    Selectable* tapAt(float x, float y) { return t.runtime->tap({x, y}); }
};

TEST_F(UiFixture, LayoutScalesFromTheReferenceResolution) {
    GameObject* corner = t.runtime->find("corner");
    for (const ScreenSize screen :
         {ScreenSize{1920, 1080}, ScreenSize{1280, 720}, ScreenSize{1280, 800},
          ScreenSize{1024, 768}, ScreenSize{720, 1280}}) {
        t.backend.setScreen(screen);
        const Affine2D toScreen = canvas->getComponent<Canvas>()->toScreen(screen);
        const Vec2 centre = toScreen.apply(corner->matrixToRoot().apply({0, 0}));
        const float scale = canvas->getComponent<Canvas>()->scaleFactor(screen);
        // Anchored bottom left, the button keeps its distance from that corner in canvas units
        // whatever the shape of the screen. At 1280x720 the scale is 2/3, so its centre lies near
        // (66.7, 33.3).
        EXPECT_NEAR(centre.x, 100 * scale, 0.01) << screen.width;
        EXPECT_NEAR(centre.y, 50 * scale, 0.01) << screen.width;
    }
    t.backend.setScreen({1920, 1080});
    // Measured in canvas units at the screen size just restored, and valid while the overlay is
    // still hidden.
    EXPECT_EQ(overlay->rectSize(), (Vec2{1920, 1080}));
}

TEST_F(UiFixture, TapsPressTheTopmostControlThroughRotation) {
    t.backend.setScreen({1920, 1080});
    EXPECT_NE(tapAt(100, 50), nullptr);
    // The corner button covers 0 to 200 across and 0 to 100 up, so this point misses it.
    EXPECT_EQ(tapAt(300, 200), nullptr);
    // The answer sits at (-100, 50) in the turned panel: on screen right of and below the centre.
    EXPECT_NE(tapAt(960 + 100, 540 - 50), nullptr);
    // Where the answer would be if the panel were not turned.
    EXPECT_EQ(tapAt(960 - 100, 540 + 50), nullptr);
    EXPECT_EQ(pressed, (std::vector<std::string>{"corner", "answer"}));
}

TEST_F(UiFixture, GroupsAndTheGateDecideWhatTakesTaps) {
    t.backend.setScreen({1920, 1080});
    auto* group = panel->getComponent<UIGroup>();
    group->interactable = false;
    EXPECT_EQ(tapAt(1060, 490), nullptr);
    group->interactable = true;
    group->blocksTaps = false;
    EXPECT_EQ(tapAt(1060, 490), nullptr) << "a group that does not block lets taps through";
    group->blocksTaps = true;

    // Added last, the overlay lies on top. It has an image but no control, so the tap stops there
    // and yields null.
    overlay->setActive(true);
    EXPECT_EQ(tapAt(100, 50), nullptr) << "the shown overlay catches the tap";
    overlay->setActive(false);

    t.runtime->findObjectOfType<EventSystem>()->setEnabled(false);
    EXPECT_FALSE(t.runtime->eventGateOpen());
    EXPECT_EQ(tapAt(100, 50), nullptr);
    // The closed gate also refuses clicks made directly from code, not just taps on the screen.
    EXPECT_FALSE(t.runtime->click(*t.runtime->find("corner")));
    t.component<EventSystem>("EventSystem").setEnabled(true);
    EXPECT_TRUE(t.runtime->click(*t.runtime->find("corner")));
    // One entry, from the final click: none of the refused taps ran a callback.
    EXPECT_EQ(pressed, (std::vector<std::string>{"corner"}));
}

TEST_F(UiFixture, TogglesFlipAndNotifyOnlyOnChange) {
    std::vector<bool> changes;
    toggle->onValueChanged = [&](bool on) { changes.push_back(on); };
    t.runtime->click(toggle->gameObject());
    toggle->setIsOn(true);
    toggle->setIsOn(false);
    toggle->setIsOnWithoutNotify(true);
    // The click switches it on and reports true, setting true again changes nothing, and setting
    // false reports. The last call changes the state silently.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(UiFixture, SliderTakesWholeNumbersFromTapsDragsAndValues) {
    t.backend.setScreen({1920, 1080});
    std::vector<float> values;
    slider->onValueChanged = [&](float v) { values.push_back(v); };
    // The slider spans x 460..1460 at y 140 on a 1920x1080 screen.
    tapAt(460 + 1000 * 0.75f, 140);  // 5
    slider->setValue(4.5f);          // halves go to the even neighbour: 4
    slider->setValue(5.5f);          // 6
    slider->setValue(40);            // clamped to 6: no change
    slider->setValue(2.5f);          // 2
    EXPECT_EQ(values, (std::vector<float>{5, 4, 6, 2}));

    // Halfway along the slider: 2 + 0.5 * 4 = 4. A queued tap takes effect when the next frame
    // runs.
    t.backend.queueTap({960, 140});
    t.frames(1);
    EXPECT_EQ(slider->value(), 4) << "a scripted tap goes through the same hit-test";
}

TEST_F(UiFixture, SliderClampsInfinitiesAndIgnoresValuesThatAreNoNumber) {
    std::vector<float> values;
    // Set before the callback is attached, so this change is not recorded.
    slider->setValue(3);
    slider->onValueChanged = [&](float v) { values.push_back(v); };
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 3);
    slider->setValue(std::numeric_limits<float>::infinity());
    slider->setValue(-std::numeric_limits<float>::infinity());
    slider->setValue(-std::numeric_limits<float>::quiet_NaN());
    // The infinities land on the ends of the range, 6 and 2; the two NaN values neither change the
    // slider nor notify.
    EXPECT_EQ(values, (std::vector<float>{6, 2}));
    EXPECT_EQ(slider->value(), 2);
}

}  // namespace
}  // namespace flagtable

namespace flagtable {
namespace {

TEST(CanvasScale, TheSmallerFactorKeepsTheWholeReferenceAreaOnScreen) {
    Canvas canvas;
    canvas.scaling = CanvasScaling::SmallerFactor;
    for (const ScreenSize screen : {ScreenSize{1280, 720}, ScreenSize{1024, 768},
                                    ScreenSize{2340, 1080}, ScreenSize{1080, 2340}}) {
        // At 1024x768 the factors are 0.533 across and 0.711 up. The smaller one makes the
        // reference area 1024 by 576, which fits; the larger would make it 1365 wide.
        const float scale = canvas.scaleFactor(screen);
        EXPECT_LE(1920 * scale, static_cast<float>(screen.width) + 1e-3f) << screen.width;
        EXPECT_LE(1080 * scale, static_cast<float>(screen.height) + 1e-3f) << screen.width;
        // Without this check any tiny scale would pass the two limits above.
        EXPECT_TRUE(std::abs(1920 * scale - static_cast<float>(screen.width)) < 1e-3f ||
                    std::abs(1080 * scale - static_cast<float>(screen.height)) < 1e-3f)
            << "and fills one side";
    }
}

}  // namespace
}  // namespace flagtable
