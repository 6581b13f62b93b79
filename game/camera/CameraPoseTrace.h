#pragma once
// Asks the camera controller to trace its pose ("camera.pose": view, position, rotation) every
// `everyFrames` frames. Without this system in the engine the camera traces only its view switches: the
// pose of every frame would drown the trace.

#include <cstdint>

#include "engine/core/EngineSystem.h"

namespace salvo {

class CameraPoseTrace : public EngineSystem {
  public:
    explicit CameraPoseTrace(std::int64_t everyFrames = 10)
        : everyFrames_(everyFrames < 1 ? 1 : everyFrames) {}
    std::int64_t everyFrames() const { return everyFrames_; }

  private:
    std::int64_t everyFrames_;
};

}  // namespace salvo
