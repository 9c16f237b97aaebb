/*
 * Runs the quiz from setup to exit. The start gathers the slot images, then InitGame shows the
 * layout for the stored player count, fills the player and label pointers and asks the first
 * question. Presses arrive in checkIfRight: a right one leads through gotScore and reset to the
 * next question, or at the winning score to the exit buttons, while a wrong one marks the slot and
 * blocks the player. Button tags, button names, countries and victoryNumber all have to agree on
 * the slot number.
 */
#include "minigame/MiniGameManager.h"

#include <array>

#include "audio/soundHandler.h"
#include "audio/soundPlayer.h"
#include "globe/inputLimiter.h"
#include "localization/countrycode.h"
#include "minigame/MiniGamePlayer.h"
#include "minigame/ScoreManager.h"
#include "platform/number_format.h"
#include "platform/particle_effect.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "presentation/fade.h"

namespace flagtable {
namespace {

constexpr int kSlots = 6;
constexpr float kRightAnswerGate = 2.0f;
constexpr float kWinGate = 1.5f;
constexpr float kAnswerFade = 0.2f;
constexpr float kFadeStepWait = 0.5f;
constexpr float kExitFadeWait = 1.1f;
constexpr float kMusicStartWait = 0.1f;
constexpr int kGlobeScene = 1;

std::string slotTag(int slot) {
    return "button" + std::to_string(slot);
}

// The piece before the first `separator` and the piece after it (to the next one).
std::pair<std::string, std::string> splitOnce(std::string_view text, char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return {std::string(text), {}};
    const std::string_view rest = text.substr(at + 1);
    return {std::string(text.substr(0, at)), std::string(rest.substr(0, rest.find(separator)))};
}

void setShown(GameObject* object, bool shown) {
    object->setActive(shown);
}

}  // namespace

// A name with no second word, or with one that is not exactly a number, gives 0.
int MiniGameManager::secondWordNumber(std::string_view name) {
    return parseExactNumber<int>(splitOnce(name, ' ').second).value_or(0);
}

void MiniGameManager::start() {
    m_countryCode = runtime().findObjectOfType<countrycode>();
    cCode = m_countryCode;
    for (int slot = 1; slot <= kSlots; ++slot) {
        for (GameObject* button : runtime().findAllWithTag(slotTag(slot)))
            l_buttons.push_back(button->getComponent<Image>());
    }
    InitGame(runtime().prefs().get(prefkeys::playerAmount));
    for (GameObject* exit : exitButtons) setShown(exit, false);
    m_countryCode->updateGameLang();
}

// Gives null for a count other than 2 to 4; InitGame then shows no layout and SetPlayers leaves
// the players and labels unset.
GameObject* MiniGameManager::chosenLayout() const {
    switch (playerAmount) {
        case 4:
            return gameObject().child(2);
        case 3:
            return gameObject().child(3);
        case 2:
            return gameObject().child(4);
        default:
            return nullptr;
    }
}

void MiniGameManager::InitGame(int pNum) {
    playerAmount = pNum;
    cg_start->alpha = 0;
    cg_start->interactable = false;
    cg_start->blocksTaps = false;
    if (GameObject* layout = chosenLayout()) {
        auto* group = layout->getComponent<UIGroup>();
        group->alpha = 1;
        group->interactable = true;
        group->blocksTaps = true;
    }
    SetPlayers();
    StartGame();
}

void MiniGameManager::SetPlayers() {
    GameObject* layout = chosenLayout();
    if (!layout) return;
    GameObject* slots = layout->child(0);
    // Takes four slots whichever layout is chosen. The order matters: player n is found at index n
    // - 1 in checkIfRight.
    for (std::size_t i = 0; i < 4; ++i) l_players.push_back(slots->child(i));
    GameObject* labels = layout->child(1)->child(3);
    question_text_up = labels->child(1)->getComponent<TextLabel>();
    question_text_down = labels->child(0)->getComponent<TextLabel>();
}

// Rebuilds the pool from the continent preferences for every question, because StartGame empties
// it as it draws. The order of the lists must match prefkeys::continents, as both are read with
// the same index.
void MiniGameManager::initLands() {
    l_useList.clear();
    const std::array<const std::vector<GameObject*>*, 6> lists{
        &l_Europe, &l_Asia, &l_Africa, &l_SouthAmerica, &l_NorthAmerica, &l_Oceania};
    for (std::size_t c = 0; c < lists.size(); ++c) {
        const bool used = runtime().prefs().get(prefkeys::continents[c]) == 1;
        for (GameObject* country : *lists[c]) {
            if (used) {
                l_useList.push_back(country);
            } else {
                setShown(country, false);
            }
        }
    }
}

void MiniGameManager::StartGame() {
    initLands();
    countries.clear();
    capitals.clear();
    for (int slot = 1; slot <= kSlots; ++slot) {
        const auto buttons = runtime().findAllWithTag(slotTag(slot));
        if (l_useList.empty()) {
            // Fewer than six countries enabled: the slots left over stay empty.
            for (GameObject* button : buttons) setShown(button, false);
            continue;
        }
        const int i = runtime().random().range(0, static_cast<int>(l_useList.size()));
        GameObject* country = l_useList[static_cast<std::size_t>(i)];
        // The object's name carries both parts: "aa_Bb" gives the key "aa" and the capital "Bb".
        auto [key, capital] = splitOnce(country->name(), '_');
        for (GameObject* button : buttons) {
            button->getComponent<Image>()->sprite = country->getComponent<Image>()->sprite;
            tempString = cCode->GetCountryName(key);
            button->child(0)->getComponent<TextLabel>()->text = tempString;
        }
        // The key is moved away only after the buttons have used it. Slots fill in order and an
        // emptied pool stays empty, so entry k - 1 belongs to slot k without gaps.
        countries.push_back(std::move(key));
        capitals.push_back(std::move(capital));
        // Drawing without putting back keeps the countries of one question different from each
        // other.
        l_useList.erase(l_useList.begin() + i);
    }
    if (countries.empty()) {
        // 0 lies outside the slots 1 to 6, so it stands for having no answer.
        victoryNumber = 0;
        return;
    }
    const auto r =
        static_cast<std::size_t>(runtime().random().range(0, static_cast<int>(capitals.size())));
    // The shown capital is looked up by country key; the one cut from the object's name goes only
    // to the log.
    const std::string question = cCode->GetCapitalName(countries[r]);
    if (question_text_up) question_text_up->text = question;
    if (question_text_down) question_text_down->text = question;
    // Turns the list index into a slot number: r = 2 makes slot 3 the right answer.
    victoryNumber = static_cast<int>(r) + 1;
    runtime().log("Victory Number: " + std::to_string(victoryNumber) + ", " + capitals[r] + "-" +
                  countries[r]);
}

// Compares the number in the button's name with victoryNumber. On a button, child 2 is the right
// mark and child 1 the wrong mark; on a player's slot, child 7 holds the score.
void MiniGameManager::checkIfRight(GameObject& button, int pNum) {
    const int pressed = secondWordNumber(button.name());
    const auto p = static_cast<std::size_t>(pNum - 1);
    if (pressed == victoryNumber) {
        setShown(button.child(2), true);
        score_M = l_players[p]->child(7)->getComponent<ScoreManager>();
        score_M->addScore();
        if (score_M->score == kWinningScore) {
            winParticle->play();
            startTask(winning(static_cast<int>(p)));
        } else {
            startTask(gotScore());
        }
        return;
    }
    // A slot already marked wrong is ignored, so pressing it again blocks nobody.
    if (button.child(1)->activeSelf()) return;
    runtime().log(l_players[p]->name());
    l_players[p]->getComponent<MiniGamePlayer>()->blockPlayer();
    for (GameObject* same : runtime().findAllWithTag(slotTag(pressed)))
        setShown(same->child(1), true);
}

// The fade out takes about 0.2 s and the second wait 0.5 s, so it is over before the fade in
// starts; overlapping, the two would pull the same alpha in opposite directions. The reset follows
// at once, about 1 s after the press, changing the flags while the images are still almost
// invisible and well within the 2 s passed to the input limiter.
Task MiniGameManager::gotScore() {
    inLimiter->toggleInput(kRightAnswerGate);
    co_await seconds(kFadeStepWait);
    for (Image* image : l_buttons) startTask(FadeOut(kAnswerFade, image));
    co_await seconds(kFadeStepWait);
    for (Image* image : l_buttons) startTask(FadeIn(kAnswerFade, image));
    reset();
}

void MiniGameManager::reset() {
    // Clears marks by tag, so a mark without this tag would stay visible into the next question.
    for (GameObject* mark : runtime().findAllWithTag("mark")) setShown(mark, false);
    StartGame();
}

// Does not call reset, so the last question stays on screen behind the winner's sign.
Task MiniGameManager::winning(int winner) {
    setShown(l_players[static_cast<std::size_t>(winner)]->child(8), true);
    inLimiter->toggleInput(kWinGate);
    co_await seconds(kWinGate);
    for (GameObject* exit : exitButtons) setShown(exit, true);
}

// Lowers alpha at a steady rate, a full fade taking aD seconds: with 0.2 s and frames of 0.02 s,
// each step takes off 0.1. An image that starts fainter finishes sooner.
Task MiniGameManager::FadeOut(float aD, Image* img) {
    const float time = aD;
    while (img->color->a > 0) {
        img->setAlpha(img->color->a - runtime().deltaTime() / time);
        co_await nextFrame();
    }
}

Task MiniGameManager::FadeIn(float aD, Image* img) {
    const float time = aD;
    while (img->color->a < 1) {
        img->setAlpha(img->color->a + runtime().deltaTime() / time);
        co_await nextFrame();
    }
}

void MiniGameManager::BUTTON_loadScene(int target) {
    startTask(SceneLoader(target));
}

Task MiniGameManager::SceneLoader(int sceneNum) {
    Runtime& rt = runtime();
    if (rt.activeSceneName() == "Menu") cg_start->alpha = 0;
    if (sceneNum == kGlobeScene) {
        soundHandler::stopSound(rt, sounds::musicStart);
        soundHandler::stopSound(rt, sounds::musicLoop);
        soundHandler::fadeSound(rt, sounds::musicRound, 1, 0);
    }
    fade->getComponent<flagtable::fade>()->BUTTON_Fade(0, 1, 1);
    // The screen fade is started but not awaited, so this wait is what gives it time before the
    // scene changes.
    co_await seconds(kExitFadeWait);
    soundPlayer* player = soundPlayer::find(rt);
    // The player may be missing; the scene still loads, just without the start music.
    if (player) player->stopAllFades();
    co_await nextFrame();
    // Due in the same frame as the load below and started after this task, it
    // plays the start music before the scene change ends it.
    if (player) startTask(player->startGameMusic());
    co_await seconds(kMusicStartWait);
    rt.loadScene(sceneNum);
}

}  // namespace flagtable
