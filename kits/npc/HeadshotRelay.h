#pragma once
// Where the NPC kit reports head-shot kills: the game sets the listener that adds them to its own count,
// so the kit needs nothing of the game. One per engine, added with the kit's systems.

#include <functional>
#include <utility>

#include "engine/core/EngineSystem.h"

namespace salvo {

class HeadshotRelay : public EngineSystem {
  public:
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }
    // Returns whether someone listened.
    bool report() const {
        if (!listener_) {
            return false;
        }
        listener_();
        return true;
    }

  private:
    std::function<void()> listener_;
};

}  // namespace salvo
