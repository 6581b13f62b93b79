#pragma once
// What the window's overlay shows of the agents besides the navigation mesh: each agent's sight line from
// its eye to the point its last perception pass looked at, green when the pass saw the target, red when it
// was blocked, grey when no pass has tested it. Taken from the agents' sketch (game/ai/AgentSketch.h), the
// same data `salvo picture` draws.

#include <vector>

#include "engine/math/Vector3.h"

namespace salvo {

class Engine;

// Lines of one colour: each pair of points is a line.
struct OverlayLines {
    float red = 0.f;
    float green = 0.f;
    float blue = 0.f;
    std::vector<Vector3> ends;
};

// The seen, blocked and untested lines of the world's agents, in that order; a group without lines is left
// out.
std::vector<OverlayLines> agentSightLines(Engine& engine);

}  // namespace salvo
