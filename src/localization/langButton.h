#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/scene_object.h"

namespace flagtable {

class countrycode;

// The menu's language button: each press steps to the next of the six
// languages, shows its flag on the first child and switches the texts.
class langButton : public Behaviour {
  public:
    std::vector<std::string> l_languages{"English",   "Finnish", "Swedish",
                                         "Norwegian", "Danish",  "French"};
    // Left empty, the flags load from "Textures/languages/" + language name.
    std::vector<std::shared_ptr<const Sprite>> l_flags;
    int selection = 0;
    countrycode* cCode = nullptr;

    void BUTTON();

  protected:
    void awake() override;
    void start() override;

  private:
    void bindCatalogue();
    void showFlag();
};

}  // namespace flagtable
