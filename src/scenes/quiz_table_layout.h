#pragma once

// Arranges the quiz table for the screen it is on, and again whenever the
// screen's size changes. The table is laid out landscape: on a portrait screen
// it stands turned a quarter round, and players sit round the device, so every
// panel still faces an edge. Sizes follow the table's shorter side, so that the
// names, the question and every button keep their legible and touchable sizes
// on every shape: two panels share each long edge (one each for two players),
// the question runs between the two rows, the back button and the exits sit at
// its ends.

#include "platform/backend.h"
#include "platform/scene_object.h"
#include "platform/signal.h"

namespace flagtable {

class Canvas;

// Name size in a panel's own units; the layout scales panels to keep it legible.
inline constexpr float kQuizNameSize = 25;

class quizTableLayout : public Behaviour {
  public:
    Canvas* m_canvas = nullptr;
    GameObject* m_back = nullptr;   // on the canvas, turned with the table
    GameObject* m_exits = nullptr;  // on the canvas, turned with the table
    Vec2 panelSize;                 // in a panel's own units

  protected:
    void awake() override;

  private:
    struct Table {
        Vec2 size;  // landscape, in canvas units
        bool turned = false;
        float margin = 0;
        float panelScale = 1;
    };
    Table turn(ScreenSize screen);
    void arrange(ScreenSize screen);
    void seatPanels(GameObject& slots, int players, const Table& table) const;
    void sizeQuestion(GameObject& question, const Table& table) const;
    void place(GameObject& onCanvas, Vec2 inTable, const Table& table) const;

    Vec2 landscapeReference_;
    Subscription screenChanged_;
};

}  // namespace flagtable
