#include "game/levelcheck/SpecialTargets.h"

#include <array>

namespace salvo {

namespace {

struct Chase {
    std::string_view agent;
    std::array<std::string_view, 2> targets;
    int count;
};

// Per agent name, the targets of the hunting set-up's table over every stored "levels": 8 and 9 send some
// zombies after "nurse", 2 and 3 after "nurse1" or "nurse2".
constexpr std::array<Chase, 4> Chases{{
    {"ZombieNPC1(Clone)", {"nurse", {}}, 1},
    {"ZombieNPC2(Clone)", {"nurse2", {}}, 1},
    {"ZombieNPC3(Clone)", {"nurse1", "nurse"}, 2},
    {"ZombieNPC4(Clone)", {"nurse", "nurse1"}, 2},
}};

}  // namespace

std::span<const std::string_view> specialTargetsOf(std::string_view agentName) {
    for (const Chase& chase : Chases) {
        if (chase.agent == agentName) {
            return {chase.targets.data(), static_cast<std::size_t>(chase.count)};
        }
    }
    return {};
}

}  // namespace salvo
