#pragma once
// A scripted input timeline for headless runs: keys, on-screen buttons and axes, and calls of operations by
// name, each at a frame or at a scaled time. `salvo play --input FILE` reads one; it lets a test or a
// designer replay a play session exactly. The whole file is checked before the run starts, and read the
// way scene files are (engine/content/ContentFile.h): at most MaxContentFileBytes (16 MiB), each key once in
// an object, and any fault of the JSON library (a syntax error, a number too large such as 1e400) is an
// error line, never an exception. Only the first MaxListedTimelineErrors faults are listed; the rest are
// counted in one more line ("... and N more error(s)").
//
// The file:
//   {"events": [
//     {"frame": 10, "key": "Escape"},                                  a key tap (see "action")
//     {"time": 2.5, "button": "Fire", "action": "hold"},               an on-screen button
//     {"frame": 30, "axis": "Horizontal", "value": 0.5},               a stick axis, -1 to 1
//     {"time": 3.0, "call": {"object": "Player", "component": "GamePlay",
//                            "operation": "StartGame", "argument": 1}} an operation called by name
//   ]}
// When, exactly one of:
//   "frame": N   the N-th frame stepped (1 = the first), a whole number >= 1;
//   "time": T    scaled seconds >= 0: the first frame whose scaled time, once the clock has advanced for
//                it, is >= T (at time scale 0 such an event waits).
// What, exactly one of:
//   "key": a key name (Escape, Delete, A, Num0 ..., any letter case), with an optional "action";
//   "button": a button name, with an optional "action";
//   "axis": an axis name, with "value", a number from -1 to 1 (a stick), or from -1000 to 1000 for the
//            look's drags, "Mouse X" and "Mouse Y" (the distance moved that frame);
//            (buttons and axes are the game's declared controls, game/GameControls.h, in exact case)
//   "call": {"object": name of an active object, or a path such as "Soldier 1/Head" (a "Head" whose parent
//            is "Soldier 1"), "component": a registered type, "operation": one of its
//            operations, "argument": optional, and as the operation takes it: none, true/false, a whole
//            number, a number or a string (the name of an active object, for an object argument)}.
// "action" is "press" (the default: down on the event's frame, up on the next), "hold" (down, and held until
// a "release") or "release".
// Events due on the same frame take effect in file order. Keys and buttons are down ("pressed this frame")
// on their frame; calls are made on their frame where a click on an on-screen control lands: after the
// frame's physics and first-frame hooks (start) and before its every-frame hooks (update); see
// InputTimelineSystem.h.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Keys.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

namespace salvo {

class TypeRegistry;

enum class InputAction { Press, Hold, Release };

std::string_view toString(InputAction action);

struct TimelineCall {
    std::string object;
    std::string component;
    std::string operation;
    Value argument;     // a string stands for an object's name when the operation takes an object
    Json argumentData;  // as written, for the trace
};

struct TimelineEvent {
    enum class Kind { Key, Button, Axis, Call };

    std::size_t index = 0;  // position in "events"
    std::optional<std::int64_t> frame;
    std::optional<double> time;
    Kind kind = Kind::Key;
    Key key = Key::Escape;
    std::string name;  // of the button or axis
    InputAction action = InputAction::Press;
    float value = 0.f;
    TimelineCall call;

    // The fields the trace shows for the event: {"event": 3, "key": "Escape", "action": "press"}, ...
    Json describe() const;
};

struct TimelineLoadResult;

// How many faults of one file are listed; a flood of them (a generated file gone wrong) is one more line.
inline constexpr std::size_t MaxListedTimelineErrors = 20;

class InputTimeline {
  public:
    // Reads and checks a timeline file; calls are checked against the registered types. Errors name the
    // file as given.
    static TimelineLoadResult load(const std::filesystem::path& file, const TypeRegistry& types);
    static TimelineLoadResult parse(std::string_view text, const std::string& fileName,
                                    const TypeRegistry& types);

    const std::vector<TimelineEvent>& events() const { return events_; }

  private:
    static TimelineLoadResult finish(const std::optional<Json>& root, std::vector<ContentError> readErrors,
                                     const std::string& fileName, const TypeRegistry& types);

    std::vector<TimelineEvent> events_;
};

struct TimelineLoadResult {
    std::optional<InputTimeline> timeline;  // set only when there were no errors
    std::vector<ContentError> errors;       // the first MaxListedTimelineErrors
    std::size_t unlistedErrors = 0;         // found past those

    // One line per listed error ("FILE: /events/3/key: expected ..."), then "... and N more error(s)" when
    // some were not listed.
    std::vector<std::string> errorLines() const;
};

}  // namespace salvo
