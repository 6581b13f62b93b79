#pragma once
// What the autoplay player hears. Every sound the game starts goes on to the output as before; the ones
// that sound in the world (spatial, from a source somewhere) are kept for a few seconds with where they
// came from, as a pair of ears tells where a shot was fired.

#include <deque>
#include <memory>
#include <vector>

#include "engine/handle/Ids.h"
#include "engine/math/Vector3.h"

namespace salvo {

class Engine;

struct HeardSound {
    ComponentId source;  // the AudioSource that played it
    Vector3 position;    // where it sounded, metres
    double time = 0.0;   // scaled seconds, when it started to be heard
};

class Ears {
  public:
    // How long a sound is remembered, scaled seconds.
    static constexpr double MemorySeconds = 2.0;

    // Puts the ears between the engine's audio system and its output. An engine without sound leaves
    // them deaf: they hear nothing and nothing fails.
    explicit Ears(Engine& engine);

    // The spatial sounds heard at `since` or later (scaled seconds), oldest first.
    std::vector<HeardSound> heardSince(double since) const;

  private:
    std::shared_ptr<std::deque<HeardSound>> heard_;  // shared with the output in the audio system
};

}  // namespace salvo
