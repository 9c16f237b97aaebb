#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_object.h"
#include "platform/task.h"

namespace flagtable {

class countrycode;
class Image;
class inputLimiter;
class ParticleEffect;
class ScoreManager;
class TextLabel;
class UIGroup;

// The capital quiz. Each question puts six different countries of the enabled
// continents on every player's panel (slot k the same on all) and shows the
// capital of one of them; the first right press scores, a wrong press marks
// that slot wrong everywhere and blocks the presser. Five points win, and the
// exit buttons appear 1.5 s later.
//
// The manager's object holds the layouts for 4, 3 and 2 players as its
// children 2, 3 and 4; a layout's child 0 holds the four panel slots and its
// child 1 / child 3 the lower (0) and upper (1) question labels.
class MiniGameManager : public Behaviour {
  public:
    static constexpr std::string_view kTag = "minimanager";
    static constexpr int kWinningScore = 5;

    inputLimiter* inLimiter = nullptr;
    UIGroup* cg_start = nullptr;
    int playerAmount = 0;
    std::vector<GameObject*> l_players;
    TextLabel* question_text_up = nullptr;
    TextLabel* question_text_down = nullptr;
    ParticleEffect* winParticle = nullptr;
    GameObject* fade = nullptr;
    std::vector<GameObject*> exitButtons;
    std::vector<std::string> countries;
    std::vector<std::string> capitals;
    // The answer slot (1 to 6) of the right answer, not a score.
    int victoryNumber = 0;
    ScoreManager* score_M = nullptr;
    std::string tempString;
    countrycode* cCode = nullptr;
    std::vector<Image*> l_buttons;
    std::vector<GameObject*> l_useList;
    std::vector<GameObject*> l_Europe, l_Asia, l_Africa, l_SouthAmerica, l_NorthAmerica, l_Oceania;
    countrycode* m_countryCode = nullptr;

    void InitGame(int pNum);
    void checkIfRight(GameObject& button, int pNum);
    void reset();
    void BUTTON_loadScene(int target);

    // The second space-separated word of a name as a number ("Answer 3" gives 3).
    static int secondWordNumber(std::string_view name);

  protected:
    void start() override;

  private:
    GameObject* chosenLayout() const;
    void SetPlayers();
    void StartGame();
    void initLands();
    Task SceneLoader(int sceneNum);
    Task gotScore();
    Task winning(int winner);
    Task FadeOut(float aD, Image* img);
    Task FadeIn(float aD, Image* img);
};

}  // namespace flagtable
