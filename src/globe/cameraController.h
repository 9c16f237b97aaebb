#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ease_curve.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace flagtable {

class countrycode;
class SceneMaster;
class soundPlayer;

// Runs the globe scene: the play clock, the counted taps, the six reveal
// stages of a flag question, the country draw, the flag tiles and the fades
// and camera move of the globe view.
class cameraController : public Behaviour {
  public:
    static constexpr float kPlayTime = 300;
    static constexpr float kStageInterval = 10;
    // Half the visible height in map units that shows the whole world on 16:9.
    static constexpr float kWorldViewSize = 190;

    std::vector<GameObject*> l_Europe, l_Asia, l_Africa, l_SouthAmerica, l_NorthAmerica, l_Oceania;
    GameObject* endPlayArrow = nullptr;
    GameObject* ballThing = nullptr;
    GameObject* clickThing = nullptr;
    GameObject* eventSys = nullptr;
    GameObject* sceneMaster = nullptr;
    GameObject* rotateGO = nullptr;
    GameObject* globeIcon = nullptr;
    GameObject* flagFrame = nullptr;
    GameObject* flagBgGlow1 = nullptr;
    GameObject* flagBgGlow2 = nullptr;
    EaseCurve animCurve;
    EaseCurve animCurveCapital;
    TextLabel* answerIndicator = nullptr;
    TextLabel* answer = nullptr;
    TextLabel* play = nullptr;
    TextLabel* digiTurn = nullptr;
    std::vector<GameObject*> l_flagBox;
    std::vector<GameObject*> l_flagBoxCopy;
    float timer = kStageInterval;
    float time = 0;
    float bigTimer = kPlayTime;
    float bigTime = 0;
    bool thingsRunning = false;
    bool miniTimer = false;
    bool timerPause = false;
    bool rotationBlock = false;
    std::vector<GameObject*> l_Country;
    std::vector<std::vector<GameObject*>*> l_List;
    GameObject* m_flag = nullptr;
    GameObject* m_country = nullptr;
    GameObject* m_continent = nullptr;
    GameObject* m_capital = nullptr;
    bool viewContinent = false;
    bool firstTime = true;
    Vec3 tempVec;
    std::int32_t clickAmount = 1;
    std::int32_t lastCountry = 0;
    std::int32_t secondLastContinent = 0;
    std::int32_t lastContinent = 0;
    std::int32_t tempInt = 0;
    std::int32_t tempListInt = 0;
    GameObject* m_soundHandler = nullptr;
    countrycode* cCode = nullptr;
    std::string origName;
    RichTextLabel* text_whileSpin = nullptr;
    // The part of the screen the map's subject is framed in, in shares of the
    // screen from the bottom-left; the scene's layout keeps the flag and the
    // texts out of it.
    Vec2 mapWindowMin{0, 0};
    Vec2 mapWindowMax{1, 1};

    struct View {
        float size = 0;  // the camera's orthographic size
        Vec2 centre;
    };
    // The view that shows `min`..`max` (map units) inside the map window, `margin` times as wide.
    View viewOf(Vec2 min, Vec2 max, float margin) const;
    // The stage 2-4 view: the continent, and all of the drawn country.
    View continentView() const;
    // The play-time view: the whole world across the screen's width.
    void viewWholeWorld();
    // Frames the map again for the screen as it is now: the whole world before
    // the first question, the country or its continent during one.
    void reframe();

    void click();
    // The play time runs: counted in every frame until it is up.
    bool countingPlayTime() const { return bigTime < bigTimer && !miniTimer && !timerPause; }
    // The counts act only at their ends, but for the music's fade over the play
    // time's last seconds.
    double secondsUntilStepsMatter() const override;

    // The reserved corner: x > 0.88 of the width and y < 0.2 of the height, from the bottom-left.
    static bool inReservedCorner(Vec2 pointer, ScreenSize screen);

    // Country draw and flag reveal.
    void getRandomCountry();
    void focusOnCountry();
    void ResetBoxes();
    Task RemoveBoxes(std::int32_t amount);
    // The wait before the tile removal's i-th tile.
    static float tileWait(std::int32_t i);

    // Globe view animations.
    void setAlphaValue(bool country, float to, float time);
    Task moveCam(EaseCurve ac, float time);
    Task fadeCountry(float fromThis, float toThat, EaseCurve ac, float time);
    Task fadeContinent(float fromThis, float toThat, EaseCurve ac, float time);
    Task fadecapital(float fromThis, float toThat, EaseCurve ac, float time, bool inOrOut);
    Task AnswerFader(float fromThis, float toThat, EaseCurve ac, float time, bool inOrOut);
    Task faderThing(GameObject* target, float fromThis, float toThat, EaseCurve ac, float time);
    Task GlobeFader(float fromThis, float toThat, EaseCurve ac, float time, bool inOrOut);
    void countryFade(float value);
    void continentFade(float value);

    // Language.
    void setSpinText();
    std::string getSavedLang() const;

  protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;

  private:
    void chooseTrivia();
    void stageOne();
    void stageTwo();
    void stageThree();
    void stageFour();
    void stageFive();
    void stageSix();
    void toggleInput(float seconds);
    void showFlag(bool shown);
    void applyView(const View& view);
    void fadeMusic();
    void setTriggerOnFlag(const std::string& trigger);
    void removeTile(int index);
    Image* imageOf(GameObject* object) const;
    soundPlayer* musicSequencer() const;
    SceneMaster* sceneFlow() const;
};

}  // namespace flagtable
