#pragma once
// Compares a run, frame by frame, with a recorded one: after each frame the world state's hash against the
// recorded hash; at the first frame that differs, the values that differ, by their flat keys
// ("Soldier 1/Head|BodyPartDamage#0|damage"), recorded against replayed.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ReplayFile.h"

namespace salvo {

class ReplayCheck {
  public:
    // How many differing values the report lists; the rest are counted.
    static constexpr std::size_t MaxListed = 20;

    explicit ReplayCheck(ReplayReader& reader) : reader_(reader) {}

    // The state after `frame` (0: the scene just loaded). False once a difference was found, or the
    // recording ended or is damaged: the run can stop.
    bool frame(std::int64_t frame, const FlatState& state);
    // After the last frame: true when every frame matched and the recording has no frames left.
    bool finish();

    // The outcome in words, for the command's output.
    void report(std::ostream& out) const;

  private:
    struct Difference {
        std::string key;
        std::string recorded;  // "(none)" when the recording has no such value
        std::string replayed;
    };

    ReplayReader& reader_;
    std::int64_t matched_ = 0;
    std::optional<std::int64_t> differingFrame_;
    std::vector<Difference> differences_;
    std::size_t unlisted_ = 0;
    std::string problem_;  // the recording is damaged or does not line up with the run
};

}  // namespace salvo
