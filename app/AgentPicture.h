#pragma once
// The agents' debug sketch (game/ai/AgentSketch.h) drawn top down, for `salvo picture`: floors light and
// walls dark, the navigation mesh in pale blue, and for each agent its body (coloured by faction), facing,
// rear blind zone (a grey wedge, drawn 5 m out), hearing range (blue dashes), attack range (orange dashes),
// path corners (purple), waypoint route (teal dashes, the waypoint it heads for ringed), and its sight line
// to its target: green when its last perception pass saw it, red when blocked, grey dashes when no pass
// tested it. The player is a blue body with its facing, and its lean point in orange.

#include "game/ai/AgentSketch.h"
#include "picture/TopDownPicture.h"

namespace salvo {

// The picture fits the sketch's bounds and a metre around them; its longer side is `longSidePixels`.
TopDownPicture drawAgentSketch(const AgentSketch& sketch, int longSidePixels = 1024);

}  // namespace salvo
