#pragma once
// The whole state of a running engine at one moment, as JSON a designer can read and a test can query:
//
//   {"frame": 600, "time": 10.0, "timeScale": 1.0, "random": "9f3c...",
//    "objects": [{"path": "Soldier 1/Head", "active": true, "tag": "Enemy", "layer": 0,
//                 "position": [..], "rotation": [..], "localPosition": [..], "localRotation": [..],
//                 "localScale": [..], "components": [{"type": "BodyPartDamage", "enabled": true,
//                                                     "fields": {...}}]}],
//    "routines": [{"object": "Level 1", "component": "Spawner", "routine": "SpawnTargets",
//                  "waits": "seconds", "until": 12.5}],
//    "delayedCalls": [{"object": "...", "component": "GamePlay", "operation": "LevelCompleted",
//    "due": 31.0}], "store": {"Cash": 500, "Sensitivity": 0.5}}
//
// Objects come depth first from the roots in scene order; a path that an earlier object already has gets
// "#2", "#3" ... so every object has a key of its own. References are written as the path of what they reach.
// Rotations are Euler angles in degrees; "random" fingerprints the generator's state.
//
// The flat form lists every value under one key ("Soldier 1/Head|BodyPartDamage#0|damage") in that order;
// replays hash it once a frame and compare it value by value where the hashes part.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace salvo {

class Engine;

using Json = nlohmann::ordered_json;

Json worldSnapshot(Engine& engine);

using FlatState = std::vector<std::pair<std::string, Json>>;
FlatState flatten(const Json& snapshot);
// The same, taking the values out of a snapshot that is not needed afterwards.
FlatState flatten(Json&& snapshot);

// FNV-1a over every key and value, in order: the same state gives the same number on every run and build.
std::uint64_t stateHash(const FlatState& state);

}  // namespace salvo
