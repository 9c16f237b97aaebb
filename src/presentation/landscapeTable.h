#pragma once

#include <vector>

#include "platform/backend.h"
#include "platform/geometry.h"
#include "platform/signal.h"
#include "platform/scene_object.h"

namespace flagtable {

class Canvas;

// Keeps a table laid out for a landscape screen whatever way the device is
// held: on a portrait screen the object stands turned a quarter round, its
// rectangle the canvas's with the sides swapped, and the canvas takes its
// reference turned too, so the whole landscape area still fits. Players sit
// round the device, so every panel still faces an edge. Objects outside the
// table that must turn with it are listed; it arranges itself again whenever
// the screen's size changes.
class landscapeTable : public Behaviour {
  public:
    Canvas* m_canvas = nullptr;
    std::vector<GameObject*> l_turnedWith;

  protected:
    void awake() override;

  private:
    struct Placed {
        GameObject* object;
        Vec3 position;
        float rotation;
    };
    void arrange(ScreenSize screen);

    Vec2 landscapeReference_;
    std::vector<Placed> authored_;
    Subscription screenChanged_;
};

}  // namespace flagtable
