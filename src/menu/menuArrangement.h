#pragma once

#include <functional>

#include "platform/backend.h"
#include "platform/scene_object.h"
#include "platform/signal.h"

namespace flagtable {

// Lays its scene out for the screen: once as it wakes, and again whenever the
// screen's size changes (a turned device, a resized window), so the
// arrangement always matches the shape the players see.
class menuArrangement : public Behaviour {
  public:
    std::function<void(ScreenSize)> arrange;

  protected:
    void awake() override;

  private:
    Subscription screenChanged_;
};

}  // namespace flagtable
