#pragma once
// `salvo window`: the game in a window, the same engine, scenes and game logic as `salvo play`, with the
// 3D view, the widgets, sound, and the keyboard and mouse (window/ControlMap.h). It takes every option of
// `salvo play` (the scene first, default "MainMenu"; it runs until the window is closed unless --frames or
// --seconds is given) and these:
//
//   --screenshot FILE.png    after the last frame, save it as a PNG picture
//   --layout FILE.json       after the last frame, where each widget was drawn (object path: x, y, w, h)
//   --click FRAME:X,Y        a left click at window pixel X,Y on frame FRAME, as if by hand (repeatable)
//   --key FRAME:KEY          a key (SDL's name: W, Escape, Left Shift) down after frame FRAME, up after the
//   next
//   --size WxH               the window's size in pixels (default 1280x720)
//   --unpaced                draw as fast as possible instead of at the frame step's real rate
//   --silent                 sound into OpenAL's loopback device instead of the sound card
//   --overlay                start with the navigation overlay shown (F1 switches it)
//
// `--record FILE` writes what the person played as the replay file of `salvo play --record`, its timeline
// made of the keys, controls and widget calls as they landed, so `salvo replay FILE` checks it headless.
// When no display can be opened it says so in one line and exits 1.

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/PlaySession.h"
#include "window/WindowFront.h"

namespace salvo {

struct WindowRequest {
    PlayOptions play;
    WindowFrontOptions front;
};

int runWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The checks of runWindow without opening a window: the options, or the exit code (after usage for --help,
// or one problem line on `err`).
std::variant<WindowRequest, int> parseWindowArguments(const std::vector<std::string>& args, std::ostream& out,
                                                      std::ostream& err);

}  // namespace salvo
