/*
 * Runs the menu and the ways out of it: stored choices, sound volumes, cover fades and scene
 * changes. start() looks up the sound player and the catalogue before the steps that use them and
 * begins a held load of scene 1; in the menu it also restores the toggles and starts the music.
 * BUTTON_scene() plays the exit animations and releases the held scene, while BUTTON_LoadScene()
 * loads a scene by index after a wait. The toggle handlers write to the preferences, from which
 * loadPrefStuff() restores the continent and trivia toggles.
 */
#include "menu/SceneMaster.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "audio/soundHandler.h"
#include "audio/soundPlayer.h"
#include "localization/countrycode.h"
#include "platform/animator.h"
#include "platform/geometry.h"
#include "platform/number_format.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr std::string_view kMenu = "Menu";
constexpr std::string_view kGlobe = "Velmora";
constexpr int kGlobeIndex = 1;
constexpr int kMiniGameIndex = 2;
constexpr float kMenuFade = 0.5f;
constexpr float kRoundFade = 0.6f;
// How long unloadMe() waits between setting the exit triggers and letting the held scene in.
constexpr float kExitAnimations = 0.8f;
constexpr float kMusicVolume = 0.8f;
constexpr float kRoundVolume = 0.5f;
constexpr float kEffectsSwitchPreview = 1.0f;

bool validScheme(std::string_view scheme) {
    // Exact and in lower case: "HTTPS" is refused.
    return scheme == "https" || scheme == "http";
}

// A DNS name: dot-separated labels of letters, digits and inner hyphens.
bool validHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    // The bound includes the size itself so that a trailing dot is caught: "a." leaves an empty
    // last label at position 2 and fails, while "a.b" ends with start at 4.
    while (start <= host.size()) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label) {
            // The cast is needed because isalnum is undefined for negative char values, which
            // bytes outside ASCII can be.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        start = end + 1;
    }
    return true;
}

// Returns a view into the given text, which must outlive it. A '\r' left by a Windows line ending
// counts as space and goes too.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A toggle the scene does not have leaves the stored value alone.
void storeToggle(Runtime& runtime, const IntPrefKey& key, const Toggle* toggle) {
    if (toggle) runtime.prefs().set(key, toggle->isOn() ? 1 : 0);
}

}  // namespace

// Starts from the default settings and replaces only what the file gives in valid form, so a
// missing file or a bad value still leaves a usable result. If a key is repeated, the last valid
// line wins.
LinkSettings readLinkSettings(Runtime& runtime) {
    LinkSettings settings;
    const auto text = runtime.resources().loadText("settings/links");
    if (!text) return settings;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        const std::string_view entry = trim(line);
        if (entry.empty() || entry.front() == '#') continue;
        const auto equals = entry.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? entry : trim(entry.substr(0, equals));
        // Only the first '=' splits the line. A line without one gets an empty value, which
        // neither check accepts, so it ends up in the log.
        const std::string_view value =
            equals == std::string_view::npos ? "" : trim(entry.substr(equals + 1));
        if (key == "scheme" && validScheme(value)) {
            settings.scheme = value;
        } else if (key == "host" && validHost(value)) {
            settings.host = value;
        } else {
            runtime.log("Link settings: ignored \"" + std::string(entry) + "\"");
        }
    }
    return settings;
}

// The path must bring its own leading slash; nothing is put between it and the host.
std::string linkUrl(const LinkSettings& settings, std::string_view pathAndQuery) {
    return settings.scheme + "://" + settings.host + std::string(pathAndQuery);
}

bool& SceneMaster::testi() {
    return runtime().programState<SceneMasterState>().testi;
}

// The cover is the image on the first child; without one, fades end at once and change nothing.
Image* SceneMaster::cover() const {
    GameObject* first = gameObject().child(0);
    return first ? first->getComponent<Image>() : nullptr;
}

void SceneMaster::start() {
    Runtime& rt = runtime();
    m_soundPlayer = soundPlayer::find(rt);
    m_countryCode = rt.findObjectOfType<countrycode>();
    preload();
    if (rt.activeSceneName() == kMenu) {
        // The menu opens under a full cover that clears within half a second.
        startTask(fadeScene(false, 1, 0, animCur, kMenuFade));
        testi() = true;
        loadPrefStuff();
        if (m_countryCode) m_countryCode->updateMenuLang();
    }
    if (rt.activeSceneName() != kMenu && m_countryCode) m_countryCode->updateGameLang();
    // The key must exist and hold 1. An absent key shows nothing, so the default given to get()
    // never decides.
    if (rt.prefs().has(prefkeys::showInfo) && rt.prefs().get(prefkeys::showInfo, 1) == 1)
        initInfoOBJ();
}

void SceneMaster::preload() {
    // The scene loads in the background and waits for unloadMe() to allow it in; the handle has to
    // be kept until then.
    sceneLoad = runtime().loadSceneHeld(kGlobeIndex);
}

// Moves the cover's alpha from one value to the other, a step each frame. Fading 1 to 0 with the
// curve at 0.25 gives 1 + (0 - 1) * 0.25 = 0.75.
Task SceneMaster::fadeScene(bool fadeIn, int fromThis, int toThat, EaseCurve ac, float time) {
    float timer = 0;
    Image* image = cover();
    if (!image) co_return;
    GameObject& object = image->gameObject();
    // An earlier fade-out leaves the cover inactive, so it must be switched on before it can be
    // seen.
    if (fadeIn) object.setActive(true);
    while (true) {
        if (timer > time) {
            if (!fadeIn) object.setActive(false);
            co_return;
        }
        // Clamped because a curve may overshoot; the alpha then stays between the two end values.
        const float c = clamp01(ac.evaluate(timer / time));
        image->setAlpha(static_cast<float>(fromThis) + static_cast<float>(toThat - fromThis) * c);
        timer += runtime().deltaTime();
        co_await nextFrame();
    }
}

void SceneMaster::fadeFunction(bool fadeIn) {
    if (fadeIn) {
        // Only covering the scene touches the sound; uncovering leaves it as it is.
        if (m_soundPlayer) m_soundPlayer->fadeRoundOnly();
        startTask(fadeScene(true, 0, 1, animCur, kRoundFade));
    } else {
        startTask(fadeScene(false, 1, 0, animCur, kRoundFade));
    }
}

void SceneMaster::BUTTON_LoadScene(int sceneIndex) {
    Runtime& rt = runtime();
    if (rt.activeSceneName() != kGlobe) toggleCountCheck();
    // Stored before the loader task starts, while the active scene is still the one being left.
    rt.prefs().set(prefkeys::lastScene, rt.activeSceneName());
    startTask(SceneLoader(sceneIndex));
}

Task SceneMaster::SceneLoader(int sceneNum) {
    // The fade runs as a task of its own beside the wait below, which lasts just as long. Outside
    // the menu there is no fade, but the wait still applies.
    if (runtime().activeSceneName() == kMenu) startTask(fadeScene(true, 0, 1, animCur, kMenuFade));
    co_await seconds(kMenuFade);
    if (sceneNum == kMiniGameIndex && m_soundPlayer) {
        // Running fades are stopped before the music changes, so that they do not go on working on
        // it.
        m_soundPlayer->stopAllFades();
        m_soundPlayer->actionMusic();
    }
    runtime().loadScene(sceneNum);
}

// Leaves by way of the held scene. Setting showInfo to 0 means that start() does not bring up the
// information panel again.
void SceneMaster::BUTTON_scene() {
    Runtime& rt = runtime();
    rt.prefs().set(prefkeys::lastScene, rt.activeSceneName());
    startTask(unloadMe());
    rt.prefs().set(prefkeys::showInfo, 0);
}

// The order is the point: settle the toggles, set the exit triggers, give the animations their
// time and only then let the held scene in.
Task SceneMaster::unloadMe() {
    toggleCountCheck();
    co_await nextFrame();
    for (Animator* animator : {title, globe, playText, logo}) {
        if (animator) animator->setTrigger("scene");
    }
    // The main menu is triggered only while it is active itself; the others above need only exist.
    if (mainMenu && mainMenu->gameObject().activeSelf()) mainMenu->setTrigger("scene");
    co_await seconds(kExitAnimations);
    if (sceneLoad) sceneLoad->allowActivation();
}

// Goes there at once, without the fade, the wait or the toggle check of BUTTON_LoadScene().
void SceneMaster::lOADMiniGame() {
    runtime().loadScene(kMiniGameIndex);
}

void SceneMaster::oravelLink() {
    runtime().openUrl(linkUrl(readLinkSettings(runtime()), "/"));
}

void SceneMaster::quiddLink() {
    // One fixed address whatever the language: the page takes its query as it stands.
    runtime().openUrl(linkUrl(readLinkSettings(runtime()), "/apps.php?lang=INT"));
}

// Makes the panel visible and open to taps together; alpha alone would show it without letting it
// respond.
void SceneMaster::initInfoOBJ() {
    UIGroup* group = infoOBJ ? infoOBJ->getComponent<UIGroup>() : nullptr;
    if (!group) return;
    group->alpha = 1;
    group->interactable = true;
    group->blocksTaps = true;
}

void SceneMaster::loadPrefStuff() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    const std::pair<Toggle*, IntPrefKey> stored[] = {
        {europeToggle, prefkeys::useEurope},         {asiaToggle, prefkeys::useAsia},
        {africaToggle, prefkeys::useAfrica},         {sAmericaToggle, prefkeys::useSouthAmerica},
        {nAmericaToggle, prefkeys::useNorthAmerica}, {oceaniaToggle, prefkeys::useOceania},
        {countryToggle, prefkeys::useCountry},       {capitalToggle, prefkeys::useCapital},
    };
    for (const auto& [toggle, key] : stored) {
        // A choice never stored reads as 0 and so shows as off.
        if (toggle) toggle->setIsOn(prefs.get(key, 0) == 1);
    }

    // Everything from an earlier visit is silenced first, including the player's pending calls and
    // tasks, so that it does not mix with the music started at the end.
    soundHandler::stopSound(rt, sounds::musicStart);
    soundHandler::stopSound(rt, sounds::musicLoop);
    soundHandler::stopSound(rt, sounds::musicRound);
    if (m_soundPlayer) {
        m_soundPlayer->cancelInvokes();
        m_soundPlayer->stopAllTasks();
    }

    // Muted means a stored volume of exactly 0. With nothing stored the default is 1, so a first
    // run has its effects on and the muted icon hidden.
    const bool effectsMuted = prefs.get(prefkeys::volumeSFX, 1.0f) == 0;
    if (mutedSFX) mutedSFX->setEnabled(effectsMuted);
    soundHandler::setVolume(rt, sounds::soundFX, effectsMuted ? 0 : 1);

    // This one value decides for all three music sounds, the round music included;
    // BUTTON_onOff_Music() sets the two stored music volumes to zero or above zero together.
    const bool musicMuted = prefs.get(prefkeys::volumeMusicLoopAndStart, kMusicVolume) == 0;
    if (mutedMusic) mutedMusic->setEnabled(musicMuted);
    soundHandler::setVolume(rt, sounds::musicStart, musicMuted ? 0 : kMusicVolume);
    soundHandler::setVolume(rt, sounds::musicLoop, musicMuted ? 0 : kMusicVolume);
    soundHandler::setVolume(rt, sounds::musicRound, musicMuted ? 0 : kRoundVolume);

    rt.log("scenemaster start");
    if (m_soundPlayer) startTask(m_soundPlayer->startGameMusic());
}

// Makes sure that play has at least one continent and one kind of question to draw on. Whatever it
// switches on it also stores, so the toggles and the preferences agree.
void SceneMaster::toggleCountCheck() {
    Preferences& prefs = runtime().prefs();
    const std::pair<Toggle*, IntPrefKey> continents[] = {
        {europeToggle, prefkeys::useEurope},         {asiaToggle, prefkeys::useAsia},
        {africaToggle, prefkeys::useAfrica},         {sAmericaToggle, prefkeys::useSouthAmerica},
        {nAmericaToggle, prefkeys::useNorthAmerica}, {oceaniaToggle, prefkeys::useOceania},
    };
    // A scene without the menu's toggles has nothing to check.
    for (const auto& entry : continents) {
        // One missing toggle ends the whole check, which lets the code below use all six without
        // testing them again.
        if (!entry.first) return;
    }
    if (!countryToggle || !capitalToggle) return;

    toggleAmount = 0;
    if (std::any_of(std::begin(continents), std::end(continents),
                    [](const auto& e) { return e.first->isOn(); })) {
        // Marks that something is chosen, however many are on: three continents give 1 as well.
        toggleAmount = 1;
    } else {
        for (const auto& [toggle, key] : continents) {
            // With no continent chosen, all six are switched on rather than one picked for the
            // players.
            toggle->setIsOn(true);
            prefs.set(key, 1);
        }
    }

    toggleAmount = 0;
    if (countryToggle->isOn()) {
        toggleAmount = 1;
    } else if (capitalToggle->gameObject().activeInHierarchy() && capitalToggle->isOn()) {
        toggleAmount = 1;
    } else {
        countryToggle->setIsOn(true);
        prefs.set(prefkeys::useCountry, 1);
    }
}

// This handler and those after it store the toggle's state as it stands when they are called; they
// do not flip it themselves.
void SceneMaster::BUTTON_Europe() {
    storeToggle(runtime(), prefkeys::useEurope, europeToggle);
}
void SceneMaster::BUTTON_Asia() {
    storeToggle(runtime(), prefkeys::useAsia, asiaToggle);
}
void SceneMaster::BUTTON_Africa() {
    storeToggle(runtime(), prefkeys::useAfrica, africaToggle);
}
void SceneMaster::BUTTON_S_America() {
    storeToggle(runtime(), prefkeys::useSouthAmerica, sAmericaToggle);
}
void SceneMaster::BUTTON_N_America() {
    storeToggle(runtime(), prefkeys::useNorthAmerica, nAmericaToggle);
}
void SceneMaster::BUTTON_Oceania() {
    storeToggle(runtime(), prefkeys::useOceania, oceaniaToggle);
}
void SceneMaster::BUTTON_Rotation() {
    storeToggle(runtime(), prefkeys::useRotation, rotationToggle);
}
void SceneMaster::BUTTON_CapitalTrivia() {
    storeToggle(runtime(), prefkeys::useCapital, capitalToggle);
}
void SceneMaster::BUTTON_CountryTrivia() {
    storeToggle(runtime(), prefkeys::useCountry, countryToggle);
}

void SceneMaster::BUTTON_onOff_SFX(GameObject& muted) {
    Runtime& rt = runtime();
    Image* icon = muted.getComponent<Image>();
    if (!icon) return;
    // The icon marks the muted state, so if it is showing, this press turns the effects on.
    if (icon->enabled()) {
        rt.prefs().set(prefkeys::volumeSFX, 1.0f);
        soundHandler::setVolume(rt, sounds::soundFX, 1);
        // Played after the volume is raised, or the sample would be silent.
        soundHandler::playSound(rt, sounds::soundFX, kEffectsSwitchPreview);
    } else {
        rt.prefs().set(prefkeys::volumeSFX, 0.0f);
        soundHandler::setVolume(rt, sounds::soundFX, 0);
    }
    // Flipped last, because the branch above reads the old state.
    icon->setEnabled(!icon->enabled());
}

void SceneMaster::BUTTON_onOff_Music(GameObject& muted) {
    Runtime& rt = runtime();
    Image* icon = muted.getComponent<Image>();
    if (!icon) return;
    // True when this press turns the music on: the muted icon is still showing. The volumes then
    // become 0.8 and 0.5, otherwise both 0.
    const bool on = icon->enabled();
    const float a = on ? kMusicVolume : 0;
    const float b = on ? kRoundVolume : 0;
    // Both values are stored as well as applied, so the choice outlasts the scene.
    rt.prefs().set(prefkeys::volumeMusicLoopAndStart, a);
    rt.prefs().set(prefkeys::volumeMusicRound, b);
    soundHandler::setVolume(rt, sounds::musicLoop, a);
    soundHandler::setVolume(rt, sounds::musicRound, b);
    soundHandler::setVolume(rt, sounds::musicStart, a);
    // Logs the value read back from the preferences, not the local one, which shows what was
    // really stored.
    rt.log(formatNumber(rt.prefs().get(prefkeys::volumeMusicLoopAndStart, 0.0f)));
    icon->setEnabled(!icon->enabled());
}

}  // namespace flagtable
