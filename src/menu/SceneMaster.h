#pragma once

#include <memory>
#include <string>

#include "platform/ease_curve.h"
#include "platform/scene_object.h"
#include "platform/task.h"

namespace flagtable {

class Animator;
class HeldSceneLoad;
class Image;
class Runtime;
class Toggle;
class countrycode;
class soundPlayer;

// What the game keeps for the whole run about the menu's start.
struct SceneMasterState {
    bool testi = false;
};

// Scheme and host of the two outbound links, from assets/settings/links.txt.
struct LinkSettings {
    std::string scheme = "https";
    std::string host = "flagtable.example";
};
// Reads "key=value" lines; a missing file or a value that is no plain scheme or
// host keeps the default (and says so in the log).
LinkSettings readLinkSettings(Runtime& runtime);
// scheme://host followed by the path (and query).
std::string linkUrl(const LinkSettings& settings, std::string_view pathAndQuery);

// Moves the players between the scenes: the globe scene loads in the background
// while the menu shows and takes over when play is pressed; in the globe scene
// it covers the screen between questions and loads the mini-game on request.
// In the menu it also restores the stored choices, runs the sound switches and
// shows the information panel once per launch.
class SceneMaster : public Behaviour {
  public:
    EaseCurve animCur = EaseCurve::easeInOut();
    Toggle* europeToggle = nullptr;
    Toggle* asiaToggle = nullptr;
    Toggle* africaToggle = nullptr;
    Toggle* sAmericaToggle = nullptr;
    Toggle* nAmericaToggle = nullptr;
    Toggle* oceaniaToggle = nullptr;
    Toggle* rotationToggle = nullptr;
    Toggle* countryToggle = nullptr;
    Toggle* capitalToggle = nullptr;
    int toggleAmount = 0;
    Image* mutedSFX = nullptr;
    Image* mutedMusic = nullptr;
    Animator* title = nullptr;
    Animator* mainMenu = nullptr;
    Animator* logo = nullptr;
    Animator* globe = nullptr;
    Animator* playText = nullptr;
    GameObject* infoOBJ = nullptr;
    bool waitingForLoad = true;
    std::shared_ptr<HeldSceneLoad> sceneLoad;
    soundPlayer* m_soundPlayer = nullptr;
    countrycode* m_countryCode = nullptr;

    // Set whenever a menu starts; one value for the run.
    bool& testi();

    void preload();
    Task fadeScene(bool fadeIn, int fromThis, int toThat, EaseCurve ac, float time);
    void fadeFunction(bool fadeIn);
    void BUTTON_LoadScene(int sceneIndex);
    Task SceneLoader(int sceneNum);
    void BUTTON_scene();
    Task unloadMe();
    void lOADMiniGame();
    void oravelLink();
    void quiddLink();
    void initInfoOBJ();

    void loadPrefStuff();
    void toggleCountCheck();
    void BUTTON_Europe();
    void BUTTON_Asia();
    void BUTTON_Africa();
    void BUTTON_S_America();
    void BUTTON_N_America();
    void BUTTON_Oceania();
    void BUTTON_Rotation();
    void BUTTON_CapitalTrivia();
    void BUTTON_CountryTrivia();
    void BUTTON_onOff_SFX(GameObject& muted);
    void BUTTON_onOff_Music(GameObject& muted);

  protected:
    void start() override;

  private:
    Image* cover() const;
};

}  // namespace flagtable
