#pragma once
// The windowed front of a run: the window, the 3D view, the widgets, the keyboard and mouse, and the sound
// device, around the same engine and scenes that `salvo play` runs headless. The command line makes one,
// hands setUp() the engine before the scene loads and calls frame() after the scene loaded and after each
// frame stepped; the front draws, shows, waits for the frame's real time and gathers the input for the
// next frame.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "window/BlastWatch.h"
#include "window/ControlMap.h"
#include "window/GameWindow.h"
#include "window/PoseBlend.h"
#include "window/SceneView.h"

namespace salvo {

class ContentPictures;
class Engine;
class OpenAlAudioBackend;
struct TraceEvent;
class SceneView;
class WidgetPanel;
class WindowInput;

struct WindowFrontOptions {
    WindowSize size = GameWindow::DefaultSize;
    // Run as fast as the machine draws instead of at the frame step's real rate (pictures for tests).
    bool unpaced = false;
    // Sound through OpenAL's loopback device: nothing reaches a sound card (tests, machines without one).
    bool silentAudio = false;
    // Start with the navigation overlay shown (F1 switches it).
    bool overlay = false;
    std::filesystem::path screenshot;  // written after the last frame, as PNG
    std::filesystem::path layout;      // where the widgets were drawn in the last frame, as JSON
    // Mouse clicks made as if by hand: after drawing frame `frame`, at window pixel (x, y).
    struct Click {
        std::int64_t frame = 0;
        int x = 0;
        int y = 0;
    };
    std::vector<Click> clicks;
    // Keys pressed as if by hand: down among the events gathered after frame `frame`, up after the next.
    struct KeyTap {
        std::int64_t frame = 0;
        std::string key;  // SDL's name of the key: "W", "Escape", "Left Shift"
    };
    std::vector<KeyTap> keys;
};

class WindowFront {
  public:
    // Null, with the one-line reason in `problem`, when no window can be opened.
    static std::unique_ptr<WindowFront> open(WindowFrontOptions options, std::string& problem);
    WindowFront(const WindowFront&) = delete;
    WindowFront& operator=(const WindowFront&) = delete;
    ~WindowFront();

    // After the engine's systems are added, before the scene loads: the input system and the sound device.
    // A sound device that cannot be opened is one warning line; the run goes on silent.
    void setUp(Engine& engine);
    // Draws the frame and prepares the next; false when the person closed the window.
    bool frame(Engine& engine, std::int64_t frame);
    // At the end: the screenshot and the layout of the last frame. False, with the reason, when one could
    // not be written.
    bool finish(std::string& problem);

    // A trace event of the run: hits and deaths leave a mark where they happened.
    void traceEvent(const TraceEvent& event);

    // What the person did, as an input timeline ({"events": [...]}).
    nlohmann::ordered_json timeline() const;

  private:
    WindowFront(WindowFrontOptions options, std::unique_ptr<GameWindow> window);
    void pollEvents(std::int64_t frame);
    // Draws the view and the widgets once, with the poses that far between the last two steps.
    void draw(Engine& engine, float amount);
    // Until the next step is due in real time: pictures blended from the step before to this one.
    void drawUntilDue(Engine& engine);

    WindowFrontOptions options_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<ContentPictures> pictures_;
    std::unique_ptr<SceneView> view_;
    std::unique_ptr<WidgetPanel> widgets_;
    ControlMapper mapper_;
    PoseBlend blend_;
    WindowInput* input_ = nullptr;         // owned by the engine
    OpenAlAudioBackend* audio_ = nullptr;  // owned by the engine's audio system
    bool overlay_ = false;
    bool lookCaptured_ = false;
    bool closed_ = false;
    Picture last_;
    Engine* engine_ = nullptr;
    struct Mark {
        HitMark look;
        double shownAt = 0.0;  // seconds, by SDL's counter
    };
    std::vector<Mark> marks_;
    BlastWatch blasts_;
    std::optional<double> startedAt_;  // seconds, by SDL's counter
};

}  // namespace salvo
