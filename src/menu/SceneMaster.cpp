#include "menu/SceneMaster.h"

#include "localization/countrycode.h"
#include "platform/runtime.h"

namespace flagtable {

void SceneMaster::start() {
    if (runtime().activeSceneName() == "Menu") return;
    if (auto* catalogue = runtime().findObjectOfType<countrycode>()) catalogue->updateGameLang();
}

void SceneMaster::fadeFunction(bool fadeIn) {
    runtime().log(std::string("SceneMaster.fadeFunction(") + (fadeIn ? "true" : "false") +
                  ") is not built yet");
}

void SceneMaster::BUTTON_LoadScene(int sceneIndex) {
    runtime().log("SceneMaster.BUTTON_LoadScene(" + std::to_string(sceneIndex) + ") is not built yet");
}

}  // namespace flagtable
