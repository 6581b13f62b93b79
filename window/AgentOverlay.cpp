#include "window/AgentOverlay.h"

#include <array>

#include "engine/runtime/Engine.h"
#include "game/ai/AgentSketch.h"

namespace salvo {

std::vector<OverlayLines> agentSightLines(Engine& engine) {
    // Saturated, so that no lit surface of the view has their colour.
    std::array<OverlayLines, 3> groups{OverlayLines{0.1f, 0.9f, 0.2f, {}}, OverlayLines{1.f, 0.1f, 0.1f, {}},
                                       OverlayLines{0.6f, 0.6f, 0.6f, {}}};
    // Drawn every frame: the level and the paths, which the overlay does not show, are left out.
    for (const SketchAgent& agent : sketchAgents(engine, {.level = false, .paths = false}).agents) {
        OverlayLines* group = nullptr;
        switch (agent.sight) {
            case SightState::Seen:
                group = &groups[0];
                break;
            case SightState::Blocked:
                group = &groups[1];
                break;
            case SightState::Untested:
                group = &groups[2];
                break;
            case SightState::NoTarget:
                break;
        }
        if (group != nullptr) {
            group->ends.push_back(agent.eye);
            group->ends.push_back(agent.lookedAt);
        }
    }
    std::vector<OverlayLines> shown;
    for (OverlayLines& group : groups) {
        if (!group.ends.empty()) {
            shown.push_back(std::move(group));
        }
    }
    return shown;
}

}  // namespace salvo
