#pragma once

#include <string_view>

#include "platform/scene_object.h"

namespace flagtable {

// Names the screen's shape once, when its scene starts, and on 4:3 screens
// moves the flag and its background 50 units to the left.
class aspectRatioHandler : public Behaviour {
  public:
    GameObject* m_flag = nullptr;
    GameObject* m_flagBG = nullptr;

    void moveAspect();

    // The shape's name for a camera aspect (width over height).
    static std::string_view shapeOf(float aspect);

  protected:
    void start() override;
};

}  // namespace flagtable
