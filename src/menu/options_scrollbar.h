#pragma once

#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/scene_object.h"

namespace flagtable {

class Image;
class Slider;
class TextLabel;
struct Mesh2D;

// The options panel's player count for the capital quiz, 2 to 6. The quiz lays
// out at most four players, so five or six switch capital questions off, hide
// their toggle and make sure flag questions are on.
class options_scrollbar : public Behaviour {
  public:
    TextLabel* num = nullptr;
    GameObject* useCountryObj = nullptr;
    GameObject* useCapitalObj = nullptr;
    GameObject* capitalCheckbox = nullptr;
    Image* peopleImg = nullptr;
    Color noUse;
    // One picture per count, entry count - 2; drawn shapes, so the image shows them as its mesh.
    std::vector<std::shared_ptr<const Mesh2D>> people;
    int players = 4;
    float value = 0;
    Slider* mainSlider = nullptr;

    void ValueChangeCheck();
    void playerAmount(int value);

  protected:
    void start() override;
};

}  // namespace flagtable
