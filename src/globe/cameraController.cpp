/*
 * Times the play period and runs the reveal that follows it, in six stages: draw a country, zoom
 * out to its continent, name it, show the answer, fade it out and reset. lateUpdate keeps the
 * clocks and flags and calls click, which runs the stage that clickAmount names; a stage starts
 * its fades and moves as tasks and sets the number of the next. The stages share m_country,
 * m_continent and m_capital, which getRandomCountry fills in stage one. Camera views are worked
 * out from map rectangles, the screen's shape and the map window.
 */
#include "globe/cameraController.h"

#include <algorithm>
#include <functional>

#include "audio/soundHandler.h"
#include "audio/soundPlayer.h"
#include "globe/inputLimiter.h"
#include "localization/countrycode.h"
#include "localization/spin_text.h"
#include "menu/SceneMaster.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"

namespace flagtable {
namespace {

constexpr float kCornerWidthShare = 0.88f;
constexpr float kCornerHeightShare = 0.2f;
// The same length as soundPlayer's fade of the loop music, so that fade is done as the play time
// runs out.
constexpr float kMusicFadeLead = 5;
constexpr std::int32_t kTileThreshold = 60;
// The aspect the map views were made for; narrower screens widen the view to keep its width.
constexpr float kDesignAspect = 16.0f / 9.0f;
// How much room the country has round it at stage 1, and the continent at stages 2-4.
constexpr float kCloseMargin = 2.6f;
constexpr float kContinentMargin = 1.12f;

// The shared form of every timed fade: once per frame, while the elapsed time
// is at most the length, c = clamp01(curve(elapsed / length)) and the value is
// from + (to - from) x c. The value is not forced to `to` afterwards.
Task fadeSteps(Runtime& runtime, float from, float to, EaseCurve curve, float length,
               std::function<void()> begin, std::function<void(float c, float value)> apply,
               std::function<void()> end) {
    if (begin) begin();
    float timer = 0;
    // With a length of 0.8 and frames of 0.3 s the steps fall at 0, 0.3 and 0.6; 0.9 is past the
    // end, so the last step is at curve(0.75). Fades that must land exactly do so in their end
    // function. A length of 0 still gets a step, at curve(1).
    while (timer <= length) {
        const float c = clamp01(curve.evaluate(length > 0 ? timer / length : 1.0f));
        apply(c, from + (to - from) * c);
        timer += runtime.deltaTime();
        co_await nextFrame();
    }
    if (end) end();
}

void setAlpha(Image* image, float alpha) {
    if (image) image->setAlpha(alpha);
}

// Starts inside out, so the first point added sets both corners.
struct Box {
    Vec2 min{1e9f, 1e9f};
    Vec2 max{-1e9f, -1e9f};
    void add(Vec2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
};

// The object's rectangle in map units.
void addRect(Box& box, const GameObject& object) {
    const Vec3 centre = object.worldPosition();
    const Vec2 half = object.rectSize() * 0.5f;
    box.add({centre.x - half.x, centre.y - half.y});
    box.add({centre.x + half.x, centre.y + half.y});
}

// What the object's shape covers in map units (the map is neither turned nor scaled).
void addShape(Box& box, const GameObject& object) {
    const Image* image = object.getComponent<Image>();
    if (!image || !image->mesh) return addRect(box, object);
    const Vec3 origin = object.worldPosition();
    for (const Vec2 v : image->mesh->vertices) box.add({origin.x + v.x, origin.y + v.y});
}

float screenAspect(ScreenSize screen) {
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
}

}  // namespace

soundPlayer* cameraController::musicSequencer() const {
    return m_soundHandler ? m_soundHandler->getComponent<soundPlayer>() : nullptr;
}

SceneMaster* cameraController::sceneFlow() const {
    return sceneMaster ? sceneMaster->getComponent<SceneMaster>() : nullptr;
}

Image* cameraController::imageOf(GameObject* object) const {
    return object ? object->getComponent<Image>() : nullptr;
}

bool cameraController::inReservedCorner(Vec2 pointer, ScreenSize screen) {
    return pointer.x > kCornerWidthShare * static_cast<float>(screen.width) &&
           pointer.y < kCornerHeightShare * static_cast<float>(screen.height);
}

// Framing.

cameraController::View cameraController::viewOf(Vec2 min, Vec2 max, float margin) const {
    const float aspect = screenAspect(runtime().screen());
    const Vec2 window = mapWindowMax - mapWindowMin;
    // The size is half the view's height in map units, and the larger of the two needs wins so
    // that the box fits both ways. With aspect 2, margin 1 and a window from (0.5, 0.25) to (1,
    // 0.75), a box 40 wide and 10 high needs 10 for its height and 20 for its width. Size 20 shows
    // 80 units across, and the window's centre lies 20 right of the screen's, so the camera stands
    // 20 left of the box. The window must have width and height, as both are divisors.
    const float size = margin * std::max((max.y - min.y) / (2 * window.y),
                                         (max.x - min.x) / (2 * aspect * window.x));
    // The window's centre lies off the screen's centre by this many map units.
    const Vec2 off{((mapWindowMin.x + mapWindowMax.x) / 2 - 0.5f) * 2 * size * aspect,
                   ((mapWindowMin.y + mapWindowMax.y) / 2 - 0.5f) * 2 * size};
    return {size, {(min.x + max.x) / 2 - off.x, (min.y + max.y) / 2 - off.y}};
}

// The country's own shape is added because it may reach beyond the continent's rectangle.
cameraController::View cameraController::continentView() const {
    Box box;
    addRect(box, *m_continent);
    addShape(box, *m_country);
    return viewOf(box.min, box.max, kContinentMargin);
}

void cameraController::applyView(const View& view) {
    if (auto* camera = gameObject().getComponent<Camera>()) camera->orthographicSize = view.size;
    // Reading the position first keeps the camera's z.
    tempVec = gameObject().worldPosition();
    tempVec.x = view.centre.x;
    tempVec.y = view.centre.y;
    gameObject().setWorldPosition(tempVec);
}

void cameraController::reframe() {
    // firstTime stays set until stage one has drawn a country, so up to then there is only the
    // world to frame.
    if (firstTime) return viewWholeWorld();
    if (!m_country) return;
    // A move under way follows the new frame by itself.
    if (viewContinent) return applyView(continentView());
    focusOnCountry();
}

void cameraController::viewWholeWorld() {
    // At 16:9 or wider the factor is 1; at 4:3 it is 1.78 / 1.33, so the view grows by a third in
    // height and keeps its width.
    const float aspect = screenAspect(runtime().screen());
    if (auto* camera = gameObject().getComponent<Camera>())
        camera->orthographicSize = kWorldViewSize * std::max(1.0f, kDesignAspect / aspect);
}

// Creation.

void cameraController::awake() {
    Runtime& rt = runtime();
    cCode = rt.findObjectOfType<countrycode>();
    if (clickThing) clickThing->setActive(false);

    // Same order as prefkeys::continents, since one index serves both below. l_List keeps pointers
    // to these members, not copies.
    std::vector<GameObject*>* lists[] = {&l_Europe,       &l_Asia,         &l_Africa,
                                         &l_SouthAmerica, &l_NorthAmerica, &l_Oceania};
    bool anyEnabled = false;
    for (const auto& key : prefkeys::continents) anyEnabled |= rt.prefs().get(key) == 1;
    if (!anyEnabled) {
        // The menu never starts a round without a continent; a round started on
        // its own with fresh settings would have nothing to draw from.
        rt.log("No continent is switched on; every continent takes part");
    }
    for (std::size_t c = 0; c < std::size(lists); ++c) {
        if (!anyEnabled || rt.prefs().get(prefkeys::continents[c]) == 1) {
            // A draw needs the continent shape, the parent of the second entry.
            if (lists[c]->size() >= 2) l_List.push_back(lists[c]);
        } else {
            for (GameObject* country : *lists[c]) country->setActive(false);
        }
    }
    for (GameObject* box : rt.findAllWithTag("box")) l_flagBox.push_back(box);
    showFlag(false);
    m_soundHandler = rt.findWithTag("soundhandler");
}

void cameraController::start() {
    runtime().setSleepTimeout(kSleepTimeoutNever);
    setSpinText();
}

// The end-of-frame pass.

void cameraController::lateUpdate() {
    Runtime& rt = runtime();
    const float dt = rt.deltaTime();
    // Three phases follow one another here. Play time adds up in bigTime until bigTimer; then
    // timerPause holds everything until a press; then miniTimer lets time run, and each time it
    // reaches timer the next stage is due. Stage four clears miniTimer to wait for another press,
    // and stage six clears timerPause to begin a new play period.
    if (countingPlayTime()) {
        rotationBlock = true;
        bigTime += dt;
        // True in each frame of the last seconds; soundPlayer::fade acts on the first call only.
        if (bigTime > bigTimer - kMusicFadeLead) fadeMusic();
    }
    if (bigTime >= bigTimer && !miniTimer && !timerPause) {
        rt.vibrate();
        bigTime = 0;
        timerPause = true;
        startTask(faderThing(ballThing, 1, 0, animCurve, 0.8f));
        startTask(faderThing(clickThing, 0, 1, animCurve, 0.8f));
    }
    const bool press = rt.input().pressBegan();
    // Leaves before the press can start a stage; the stage clock also skips this one frame.
    if (press && inReservedCorner(rt.input().pointer(), rt.screen())) return;
    if (timerPause && !thingsRunning && press) {
        rotationBlock = false;
        miniTimer = true;
        // A full clock makes the test below succeed in this same pass, so the stage follows the
        // press at once.
        time = timer;
        startTask(faderThing(clickThing, 1, 0, animCurve, 0.8f));
    }
    if (time < timer) {
        if (miniTimer) time += dt;
    } else if (miniTimer) {
        thingsRunning = true;
        // Cleared before click, because stage five sets time itself and that value must stand.
        time = 0;
        click();
    }
}

// How long lateUpdate has nothing to do but count. With bigTimer at 60 and bigTime at 20 the music
// fade is due at 55, so the answer is 35; within the fade's lead it is 0. During a reveal it is
// the rest of the stage clock, and while only a press can move things on it is kNeverDue.
double cameraController::secondsUntilStepsMatter() const {
    double soonest = kNeverDue;
    if (!miniTimer && !timerPause) {
        const float fadeFrom = bigTimer - kMusicFadeLead;
        soonest = bigTime < fadeFrom ? fadeFrom - bigTime : 0;
    }
    if (miniTimer) soonest = std::min(soonest, std::max(0.0, static_cast<double>(timer - time)));
    return soonest;
}

void cameraController::fadeMusic() {
    if (auto* player = musicSequencer()) player->fade();
}

// The stage machine.

void cameraController::click() {
    switch (clickAmount) {
        case 1:
            stageOne();
            break;
        case 2:
            stageTwo();
            break;
        case 3:
            stageThree();
            break;
        case 4:
            stageFour();
            break;
        case 5:
            stageFive();
            break;
        case 6:
            stageSix();
            break;
        default:
            break;
    }
}

void cameraController::toggleInput(float seconds) {
    if (auto* limiter = eventSys ? eventSys->getComponent<inputLimiter>() : nullptr)
        limiter->toggleInput(seconds);
}

void cameraController::showFlag(bool shown) {
    if (m_flag) m_flag->setActive(shown);
    if (flagFrame) flagFrame->setActive(shown);
}

void cameraController::setTriggerOnFlag(const std::string& trigger) {
    if (auto* animator = m_flag ? m_flag->getComponentInParent<Animator>() : nullptr)
        animator->setTrigger(trigger);
}

void cameraController::stageOne() {
    Runtime& rt = runtime();
    const std::int32_t useCountry = rt.prefs().get(prefkeys::useCountry);
    const std::int32_t useCapital = rt.prefs().get(prefkeys::useCapital);
    rt.log("country: " + std::to_string(useCountry));
    rt.log("capitaal: " + std::to_string(useCapital));
    std::vector<int> kinds;
    if (useCountry == 1) kinds.push_back(1);
    if (useCapital == 1) kinds.push_back(2);
    bool miniGame = false;
    if (kinds.empty()) {
        // The menu never starts a round without a question kind; a round
        // started on its own asks the flag question.
        rt.log("No question kind is switched on; the flag question is asked");
    } else if (kinds.size() == 2) {
        // The upper bound is exclusive: 0 keeps the flag question, 1 goes to the mini-game.
        const int r = rt.random().range(0, 2);
        rt.log("random scene: " + std::to_string(r));
        miniGame = r == 1;
    } else if (kinds.size() == 1) {
        miniGame = kinds[0] == 2;
    }
    if (l_List.empty() && !miniGame) {
        rt.log("There are no countries to draw");
        // clickAmount stays 1 and timerPause stays set, so the next press tries this stage again.
        miniTimer = false;
        thingsRunning = false;
        return;
    }
    if (miniGame) {
        if (auto* master = sceneFlow()) master->BUTTON_LoadScene(2);
        return;
    }
    if (auto* player = musicSequencer()) player->actionMusic();
    showFlag(true);
    // The order matters: the tiles must be back before RemoveBoxes takes from them, and the
    // country must be drawn before the camera and the fade use it.
    ResetBoxes();
    startTask(RemoveBoxes(0));
    toggleInput(1);
    getRandomCountry();
    focusOnCountry();
    viewContinent = false;
    clickAmount = 2;
    setAlphaValue(true, 1, 1);
    firstTime = false;
}

void cameraController::stageTwo() {
    toggleInput(2);
    // The number moves on at once, while the zoom and the fade run on as tasks.
    clickAmount = 3;
    startTask(moveCam(animCurve, 2));
    setAlphaValue(false, 0.4f, 1.3f);
}

void cameraController::stageThree() {
    toggleInput(1);
    clickAmount = 4;
    startTask(fadecapital(0, 1, animCurveCapital, 0.8f, true));
    // From here to stage six the object bears the translated name, which stage four shows as the
    // answer. The original is kept because the flag's file is found by it.
    origName = m_country->name();
    if (cCode) m_country->setName(cCode->GetCountryName(origName));
}

void cameraController::stageFour() {
    const Color continentColour = imageOf(m_continent) ? imageOf(m_continent)->color : Color{};
    for (GameObject* country : l_Country) {
        if (Image* image = imageOf(country)) image->color = continentColour.withAlpha(0);
    }
    if (flagBgGlow1) flagBgGlow1->setActive(false);
    if (flagBgGlow2) flagBgGlow2->setActive(false);
    // With both cleared the stage clock stops, and since timerPause is still set the answer stays
    // up until a press.
    thingsRunning = false;
    miniTimer = false;
    toggleInput(1.5f);
    clickAmount = 5;
    answer->text = m_country->name();
    setAlphaValue(false, 0, 0.7f);
    setAlphaValue(true, 0, 0.7f);
    startTask(AnswerFader(0, 1, animCurveCapital, 0.8f, true));
    startTask(fadecapital(1, 0, animCurveCapital, 0.8f, false));
    startTask(faderThing(endPlayArrow, 0, 1, animCurveCapital, 0.8f));
    runtime().log(m_flag->parent() ? m_flag->parent()->name() : std::string());
    setTriggerOnFlag("enter");
}

void cameraController::stageFive() {
    if (auto* player = musicSequencer()) player->fadeRound();
    clickAmount = 6;
    timerPause = true;
    // Stage six follows one second from now, after the 0.7 s fades below have ended.
    time = timer - 1;
    if (auto* master = sceneFlow()) master->fadeFunction(true);
    startTask(faderThing(endPlayArrow, 1, 0, animCurveCapital, 0.7f));
    startTask(AnswerFader(1, 0, animCurveCapital, 0.7f, false));
    if (flagBgGlow1) flagBgGlow1->setActive(true);
    if (flagBgGlow2) flagBgGlow2->setActive(true);
}

void cameraController::stageSix() {
    // Must come before the next draw: getRandomCountry loads the flag by the object's name.
    m_country->setName(origName);
    startTask(faderThing(ballThing, 0, 1, animCurve, 0.3f));
    setTriggerOnFlag("exit");
    showFlag(false);
    if (auto* master = sceneFlow()) master->fadeFunction(false);
    timerPause = false;
    clickAmount = 1;
    thingsRunning = false;
    miniTimer = false;
}

// Country draw and flag reveal.

void cameraController::getRandomCountry() {
    Random& random = runtime().random();
    const std::int32_t c = random.range(0, static_cast<int>(l_List.size()));
    tempListInt = c;
    l_Country = *l_List[static_cast<std::size_t>(c)];
    // Hides every continent in the draw, then shows the drawn one at alpha 0, from which stage two
    // fades it in. awake lists only continents with two entries or more, so at(1) exists.
    for (auto* list : l_List) list->at(1)->parent()->setActive(false);
    GameObject* continent = l_Country.at(1)->parent();
    continent->setActive(true);
    if (Image* image = imageOf(continent)) image->setAlpha(0);
    secondLastContinent = lastContinent;
    lastContinent = c;
    // Draws again only if the same index comes up twice running in the same continent; index 5 of
    // another continent is another country. With at least two entries per list there is a
    // different index to find, so the loop can end.
    do {
        tempInt = random.range(0, static_cast<int>(l_Country.size()));
    } while (lastContinent == secondLastContinent && tempInt == lastCountry);
    lastCountry = tempInt;
    m_country = l_Country[static_cast<std::size_t>(tempInt)];
    runtime().log(m_country->name());
    m_continent = m_country->parent();
    if (Image* flag = imageOf(m_flag))
        flag->sprite = runtime().resources().loadSprite("Textures/flags/" + m_country->name());
    m_capital = m_country->findChild("Capital");
}

void cameraController::focusOnCountry() {
    Box box;
    addRect(box, *m_country);
    applyView(viewOf(box.min, box.max, kCloseMargin));
}

void cameraController::ResetBoxes() {
    l_flagBoxCopy = l_flagBox;
    for (GameObject* box : l_flagBoxCopy) box->setActive(true);
}

// An index outside the list is ignored. The tile also leaves the copy, so it cannot be drawn
// twice, while l_flagBox keeps the full set for ResetBoxes.
void cameraController::removeTile(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= l_flagBoxCopy.size()) return;
    l_flagBoxCopy[static_cast<std::size_t>(index)]->setActive(false);
    l_flagBoxCopy.erase(l_flagBoxCopy.begin() + index);
}

// The wait is 0.35 s up to tile 60, then shrinks by 0.01 a tile: 0.25 at tile 70 and 0.15 from
// tile 80 on.
float cameraController::tileWait(std::int32_t i) {
    if (i < kTileThreshold) return 0.35f;
    return 0.35f - static_cast<float>(std::min(i - kTileThreshold, 20)) / 100.0f;
}

Task cameraController::RemoveBoxes(std::int32_t amount) {
    Runtime& rt = runtime();
    const auto listed = [this] { return static_cast<int>(l_flagBoxCopy.size()); };
    for (std::int32_t n = 0; n < amount; ++n) removeTile(rt.random().range(1, listed()));
    // With amount 0 the loop takes up to 100 tiles, and their waits add up to 20.65 + 5.25 + 3 =
    // 28.9 s. The loop ends early once the list is empty.
    const std::int32_t blockAmount = 99 - amount;
    std::int32_t i = 1;
    while (i <= blockAmount + 1 && !l_flagBoxCopy.empty()) {
        co_await seconds(tileWait(i));
        removeTile(rt.random().range(0, listed()));
        if (rt.prefs().get(prefkeys::volumeSFX) == 1) {
            // The effect grows with the count: 0.01 at the first tile, 0.5 at the fiftieth.
            soundHandler::setVolume(rt, "Sound_FX2", static_cast<float>(i) / 100.0f);
            soundHandler::playSound(rt, "Sound_FX2", 0);
        }
        ++i;
    }
}

// Globe view animations.

void cameraController::setAlphaValue(bool country, float to, float time) {
    GameObject* target = country ? m_country : m_continent;
    const float from = imageOf(target) ? imageOf(target)->color->a : 0.0f;
    startTask(country ? fadeCountry(from, to, animCurve, time)
                      : fadeContinent(from, to, animCurve, time));
}

Task cameraController::fadeCountry(float fromThis, float toThat, EaseCurve ac, float time) {
    // The image is looked up at every step, so the fade follows m_country rather than the country
    // it began with.
    return fadeSteps(runtime(), fromThis, toThat, std::move(ac), time, {},
                     [this](float, float v) { setAlpha(imageOf(m_country), v); }, {});
}

Task cameraController::fadeContinent(float fromThis, float toThat, EaseCurve ac, float time) {
    return fadeSteps(
        runtime(), fromThis, toThat, std::move(ac), time, {},
        [this](float, float v) { setAlpha(imageOf(m_continent), v); },
        [this, toThat] {
            if (toThat == 0) setAlpha(imageOf(m_continent), 0);
        });
}

Task cameraController::fadecapital(float fromThis, float toThat, EaseCurve ac, float time,
                                   bool inOrOut) {
    struct Parts {
        Image* marker = nullptr;
        Image* shadow = nullptr;
        TextLabel* text = nullptr;
    };
    // Shared by the begin and step functions: the parts are found once, and the whole fade paints
    // those even if m_capital changes.
    auto parts = std::make_shared<Parts>();
    const auto paint = [parts](float alpha) {
        if (parts->marker) parts->marker->color = {0, 0, 0, alpha};
        if (parts->shadow) parts->shadow->color = {1, 1, 1, alpha};
        if (parts->text) parts->text->color = {1, 1, 1, alpha};
    };
    return fadeSteps(
        runtime(), fromThis, toThat, std::move(ac), time,
        [this, parts] {
            parts->marker = imageOf(m_capital);
            if (!m_capital) return;
            parts->shadow = imageOf(m_capital->findChild("Capital Shadow"));
            if (GameObject* text = m_capital->findChild("Capital Text"))
                parts->text = text->getComponent<TextLabel>();
        },
        [paint](float, float v) { paint(v); },
        [paint, inOrOut] {
            if (!inOrOut) paint(0);
        });
}

Task cameraController::AnswerFader(float fromThis, float toThat, EaseCurve ac, float time,
                                   bool inOrOut) {
    // Holds the label's colour from before it is set to white, and the steps use that colour with
    // their own alpha. The first step comes straight after, with no frame between, so the white is
    // not seen.
    auto remembered = std::make_shared<Color>();
    return fadeSteps(
        runtime(), fromThis, toThat, std::move(ac), time,
        [this, remembered, inOrOut] {
            *remembered = answer->color;
            if (inOrOut) {
                answer->gameObject().setActive(true);
                answer->color = {1, 1, 1, 1};
            }
        },
        [this, remembered](float, float v) {
            answer->color = remembered->withAlpha(v);
            if (answerIndicator) answerIndicator->color = answer->color;
        },
        [this, inOrOut] {
            if (inOrOut) return;
            answer->gameObject().setActive(false);
            if (answerIndicator) answerIndicator->gameObject().setActive(false);
        });
}

Task cameraController::faderThing(GameObject* target, float fromThis, float toThat, EaseCurve ac,
                                  float time) {
    return fadeSteps(
        runtime(), fromThis, toThat, std::move(ac), time,
        [target, toThat] {
            std::string trigger = "exit";
            // Fading in shows the object before the first step; fading out hides it in the end
            // function, since the last step may stop short of 0.
            if (toThat != 0) {
                target->setActive(true);
                trigger = "enter";
            }
            if (target->name() == "Ball" && target->parent()) {
                if (auto* animator = target->parent()->getComponent<Animator>())
                    animator->setTrigger(trigger);
            }
        },
        [this, target, fromThis, toThat](float c, float v) {
            Image* image = imageOf(target);
            if (!image) return;
            image->setAlpha(v);
            // The text runs the opposite way: in a fade from 1 to 0, at c = 0.25 the image has
            // 0.75 and the text 0.25.
            if (text_whileSpin)
                text_whileSpin->color = image->color->withAlpha(toThat + (fromThis - toThat) * c);
        },
        [target, toThat] {
            if (toThat == 0) target->setActive(false);
        });
}

Task cameraController::GlobeFader(float fromThis, float toThat, EaseCurve ac, float time,
                                  bool inOrOut) {
    return fadeSteps(
        runtime(), fromThis, toThat, std::move(ac), time, {},
        [this](float, float v) {
            Image* icon = imageOf(globeIcon);
            if (!icon) return;
            if (play) play->color = icon->color->withAlpha(v);
            icon->setAlpha(v);
        },
        [this, inOrOut] {
            // Sets the exact end value, which the steps may miss: opaque white when shown, alpha 0
            // when hidden.
            if (Image* icon = imageOf(globeIcon))
                icon->color = inOrOut ? Color{1, 1, 1, 1} : icon->color->withAlpha(0);
        });
}

Task cameraController::moveCam(EaseCurve ac, float time) {
    Runtime& rt = runtime();
    rotationBlock = true;
    float timer = 0;
    float semiTimer = 0;
    viewContinent = true;
    Camera* camera = rt.mainCamera();
    // The zoom is measured from this fixed start, whereas the position is eased from wherever the
    // camera stands in each frame.
    const float startSize = camera->orthographicSize;
    for (;;) {
        if (timer > time) {
            rotationBlock = false;
            co_return;
        }
        // Taken each frame: a new screen shape moves the target.
        const View view = continentView();
        tempVec = gameObject().worldPosition();
        tempVec.x = view.centre.x;
        tempVec.y = view.centre.y;
        // For a time of 2 s the zoom starts at once and the pan at 0.5 s. semiTimer then reaches
        // about 1.5 of 3 s, so the curve is used only to its middle. That is enough to close in,
        // because each step covers a share of the distance still left and the steps build on one
        // another.
        if (timer >= 0.25f * time) {
            const Vec3 p = gameObject().worldPosition();
            gameObject().setWorldPosition(p + (tempVec - p) *
                                                  clamp01(ac.evaluate(semiTimer / (1.5f * time))));
            semiTimer += rt.deltaTime();
        }
        camera->orthographicSize =
            startSize + (view.size - startSize) * clamp01(ac.evaluate(timer / time));
        timer += rt.deltaTime();
        co_await nextFrame();
    }
}

namespace {
// Cuts the value to a whole number and keeps its lowest byte, so it wraps instead of saturating:
// 255 gives 1, 300 gives 44 / 255 = 0.17 and -1 gives 1. The upper limit is the largest float
// below 2^31, which keeps the cast within range.
float lowByteShare(float value) {
    const float truncated = std::clamp(value, -2147483648.0f, 2147483520.0f);
    const auto low = static_cast<std::uint8_t>(static_cast<std::int32_t>(truncated) & 0xFF);
    return static_cast<float>(low) / 255.0f;
}
}  // namespace

// Takes alpha on a scale of 0 to 255 and makes the country white, whatever colour it had.
void cameraController::countryFade(float value) {
    if (Image* image = imageOf(m_country)) image->color = {1, 1, 1, lowByteShare(value)};
}

void cameraController::continentFade(float value) {
    if (Image* image = imageOf(m_continent)) image->color = {1, 1, 1, lowByteShare(value)};
}

// Language.

std::string cameraController::getSavedLang() const {
    return std::string(languageSuffix(runtime().prefs().get(prefkeys::savedLanguage)));
}

// Reads the saved language afresh, so calling this again after a change of language is enough to
// renew the label.
void cameraController::setSpinText() {
    if (text_whileSpin) text_whileSpin->text = std::string(spinTextFor(getSavedLang()));
}

}  // namespace flagtable
