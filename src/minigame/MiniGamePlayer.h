#pragma once

#include "platform/scene_object.h"
#include "platform/task.h"

namespace flagtable {

class Image;
class MiniGameManager;

// One player's panel: hands its answer presses to the manager with the
// player's number (the second word of the panel's name) and, after a wrong
// answer, covers the panel for a while so its buttons cannot be pressed.
class MiniGamePlayer : public Behaviour {
  public:
    MiniGameManager* manager = nullptr;
    GameObject* block = nullptr;
    Image* blockImg = nullptr;

    void BUTTON_press(GameObject& button);
    void blockPlayer();
    Task blockThis();

  protected:
    void start() override;

  private:
    Task FadeOut(float aD);
    Task FadeIn(float aD);
};

}  // namespace flagtable
