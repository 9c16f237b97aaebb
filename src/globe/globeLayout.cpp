#include "globe/globeLayout.h"

#include <algorithm>

#include "globe/cameraController.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "presentation/aspectRatioHandler.h"

namespace flagtable {
namespace {

// Canvas units, a 1080th of the shorter side each. Texts read from across the
// table stand at least 3.5 % of that side, the rest at least 1.6 %.
constexpr float kAcrossFont = 60;
constexpr float kAcrossFloor = 54;
constexpr float kNearFont = 34;
constexpr float kNearFloor = 25;
constexpr float kEdge = 30;
// The flag's panel on wide screens: 4:3 has room for a narrower one only, and
// the aspect handler's shift centres the flag in it.
constexpr float kFlagPanel = 800;
constexpr float kFourThreeFlagPanel = 700;
constexpr float kFlagX = 400;
constexpr float kFlagEnterScale = 1.12f;
// The bottom band holds the spin label, the ball and the back button.
constexpr float kWideBottomBand = 200;
constexpr float kWideTopBand = 210;
constexpr float kTallBottomBand = 310;
constexpr float kTallTopBand = 820;
// The shown capital, in shares of the shorter side.
constexpr float kMarkerShare = 0.03f;
constexpr float kCapitalFontShare = 0.054f;
constexpr float kCapitalFloorShare = 0.0495f;
constexpr float kCapitalLines = 3.4f;
// Beside the marker only with this share of the map window's width to that side.
constexpr float kBesideShare = 0.7f;

void place(GameObject& object, Vec2 anchor, Vec2 position, Vec2 size) {
    object.setAnchors(anchor, anchor);
    object.setSizeDelta(size);
    object.setLocalPosition({position.x, position.y, 0});
}

void bindFlagMoves(GameObject& holder, Vec2 enterMove) {
    auto* animator = holder.getComponent<Animator>();
    if (!animator) return;
    animator->bind("enter",
                   {0.45f, enterMove, Vec2{kFlagEnterScale, kFlagEnterScale}, std::nullopt});
    animator->bind("exit", {0.35f, enterMove * -1.0f, Vec2{1, 1}, std::nullopt});
}

}  // namespace

void globeLayout::awake() {
    arrange(runtime().screen());
    screenChanged_ = runtime().onScreenChanged([this](ScreenSize screen) { arrange(screen); });
}

void globeLayout::arrange(ScreenSize screen) {
    canvas->scaling = CanvasScaling::MatchWidthOrHeight;
    canvas->referenceResolution =
        screen.portrait() ? Vec2{kShorterSide, 1920} : Vec2{1920, kShorterSide};
    canvas->matchWidthOrHeight = screen.portrait() ? 0.0f : 1.0f;
    const Vec2 size = canvas->size(screen);
    for (TextLabel* across : {answer, spinLabel}) across->minFontSize = kAcrossFloor;
    answer->fontSize = 100;
    spinLabel->fontSize = kAcrossFont;
    backText->fontSize = kNearFont;
    backText->minFontSize = kNearFloor;
    if (screen.portrait())
        arrangeTall(size);
    else
        arrangeWide(size);
    arrangeBackButton(size);
    controller->reframe();
}

void globeLayout::arrangeWide(Vec2 canvasSize) {
    const Vec2 half = canvasSize * 0.5f;
    const bool fourThree = aspectRatioHandler::shapeOf(canvasSize.x / canvasSize.y) == "4:3";
    const float panel = fourThree ? kFourThreeFlagPanel : kFlagPanel;
    place(*flagHolder, {0, 0.5f}, {kFlagX, 40}, flagHolder->rect().sizeDelta);
    bindFlagMoves(*flagHolder, {160, 0});
    const float bottom = -half.y + kWideBottomBand / 2;
    place(*ballHolder, {0.5f, 0.5f}, {0, bottom + 30}, ballHolder->rect().sizeDelta);
    place(*endArrow, {0.5f, 0.5f}, {0, bottom}, endArrow->rect().sizeDelta);
    place(answer->gameObject(), {0.5f, 0.5f}, {0, half.y - 115}, {canvasSize.x - 2 * kEdge, 170});
    place(answerIndicator->gameObject(), {0.5f, 0.5f}, {0, half.y - 215}, {600, 40});
    // The spinner and its label share the row left of the back button's corner.
    const float left = -half.x + kEdge;
    const float right = 0.86f * canvasSize.x - half.x;
    const float icon = spinner->rect().sizeDelta.x;
    place(*spinner, {0.5f, 0.5f}, {left + icon / 2, bottom}, spinner->rect().sizeDelta);
    const float textLeft = left + icon + 20;
    place(spinLabel->gameObject(), {0.5f, 0.5f}, {(textLeft + right) / 2, bottom},
          {right - textLeft, 170});
    controller->mapWindowMin = {(panel + kEdge) / canvasSize.x, kWideBottomBand / canvasSize.y};
    controller->mapWindowMax = {1 - kEdge / canvasSize.x, 1 - kWideTopBand / canvasSize.y};
}

void globeLayout::arrangeTall(Vec2 canvasSize) {
    const Vec2 half = canvasSize * 0.5f;
    place(answer->gameObject(), {0.5f, 1}, {0, -110}, {canvasSize.x - 2 * kEdge, 180});
    place(answerIndicator->gameObject(), {0.5f, 1}, {0, -215}, {600, 40});
    place(*flagHolder, {0.5f, 1}, {0, -480}, flagHolder->rect().sizeDelta);
    bindFlagMoves(*flagHolder, {0, -40});
    // The label above the back button's row; the spinner at the row's left.
    const float row = -half.y + 66;
    const float labelY = -half.y + 215;
    place(*spinner, {0.5f, 0.5f}, {-half.x + kEdge + spinner->rect().sizeDelta.x / 2, row + 24},
          spinner->rect().sizeDelta);
    place(spinLabel->gameObject(), {0.5f, 0.5f}, {0, labelY}, {canvasSize.x - 2 * kEdge, 170});
    place(*ballHolder, {0.5f, 0.5f}, {0, labelY}, ballHolder->rect().sizeDelta);
    place(*endArrow, {0.5f, 0.5f}, {0, labelY}, endArrow->rect().sizeDelta);
    controller->mapWindowMin = {kEdge / canvasSize.x, kTallBottomBand / canvasSize.y};
    controller->mapWindowMax = {1 - kEdge / canvasSize.x, 1 - kTallTopBand / canvasSize.y};
}

// Wholly inside the reserved corner (x > 0.88 of the width, y < 0.2 of the
// height), so a tap on it never also drives the round.
void globeLayout::arrangeBackButton(Vec2 canvasSize) {
    const float width = std::min(220.0f, 0.1f * canvasSize.x);
    const float margin = std::min(24.0f, 0.01f * canvasSize.x);
    const Vec2 size{width, 100};
    place(*backButton, {1, 0}, {-margin - width / 2, 16 + size.y / 2}, size);
    backText->gameObject().setSizeDelta({width - 8, size.y});
}

void globeLayout::lateUpdate() {
    fitCapital();
}

void globeLayout::fitCapital() {
    GameObject* marker = controller->m_capital;
    const Camera* camera = runtime().mainCamera();
    if (!marker || !camera || camera->orthographicSize <= 0) return;
    GameObject* text = marker->findChild("Capital Text");
    auto* label = text ? text->getComponent<TextLabel>() : nullptr;
    if (!label) return;
    const ScreenSize screen = runtime().screen();
    const float shorter = static_cast<float>(screen.shorterSide());
    const float ppu = camera->pixelsPerUnit(screen);
    const float scale = kMarkerShare * shorter / (marker->rect().sizeDelta.x * ppu);
    marker->setLocalScale({scale, scale});
    const float pixel = 1 / (scale * ppu);  // marker units per screen pixel

    // The name goes to the side of the marker with more room in the map
    // window, or under (or over) it where neither side has room for a long
    // word, and stays inside the window.
    const Vec3 at = marker->worldPosition();
    const Vec2 onScreen = camera->worldToScreen({at.x, at.y});
    const Vec2 windowMin{controller->mapWindowMin.x * static_cast<float>(screen.width),
                         controller->mapWindowMin.y * static_cast<float>(screen.height)};
    const Vec2 windowMax{controller->mapWindowMax.x * static_cast<float>(screen.width),
                         controller->mapWindowMax.y * static_cast<float>(screen.height)};
    const float windowWidth = windowMax.x - windowMin.x;
    const float gap = 0.8f * kMarkerShare * shorter;
    const float roomRight = windowMax.x - onScreen.x - gap;
    const float roomLeft = onScreen.x - windowMin.x - gap;
    const bool right = roomRight >= roomLeft;
    const bool beside = std::max(roomLeft, roomRight) >= kBesideShare * windowWidth;
    const float lines = beside ? kCapitalLines : 2.4f;
    const float height = lines * kCapitalFontShare * shorter;
    Vec2 box{0, 0};  // the box's centre
    float width = windowWidth;
    if (beside) {
        width = std::min(right ? roomRight : roomLeft, 0.8f * windowWidth);
        box = {onScreen.x + (right ? gap + width / 2 : -gap - width / 2), onScreen.y};
    } else {
        const bool under = onScreen.y - gap - height >= windowMin.y;
        box = {(windowMin.x + windowMax.x) / 2,
               onScreen.y + (under ? -gap - height / 2 : gap + height / 2)};
    }
    box.y = std::clamp(box.y, windowMin.y + height / 2,
                       std::max(windowMin.y, windowMax.y - height) + height / 2);
    label->fontSize = kCapitalFontShare * shorter * pixel;
    label->minFontSize = kCapitalFloorShare * shorter * pixel;
    label->align = !beside ? TextAlign::Center : right ? TextAlign::Left : TextAlign::Right;
    text->setPivot({0.5f, 0.5f});
    text->setSizeDelta({width * pixel, height * pixel});
    text->setLocalPosition({(box.x - onScreen.x) * pixel, (box.y - onScreen.y) * pixel, 0});
}

}  // namespace flagtable
