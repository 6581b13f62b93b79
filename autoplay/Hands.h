#pragma once
// The autoplay player's hands: the only way it reaches the game. They drag the movement and look axes,
// hold, let go and tap the on-screen buttons, and click the menu buttons that are showing, exactly as the
// virtual controls take them from a person (engine/core/VirtualInput.h), and they write down each of these
// at its frame in the input timeline format of `salvo play --input`, so that the run can be played again
// from the timeline alone.
//
// Timing is the input timeline's: axes and buttons are queued while the frame samples its input, clicks
// land with the frame's control events.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace salvo {

class Engine;

class Hands {
  public:
    // Axis values are set in steps of 1/AxisSteps: a thumb is not finer, and the timeline stays short.
    static constexpr float AxisSteps = 128.f;

    explicit Hands(Engine& engine);

    // Called first in each frame's input sampling: taps from the frame before go up.
    void beginFrame();
    void setAxis(std::string_view axis, float value);
    void hold(std::string_view button);
    void release(std::string_view button);
    // Down this frame, up on the next.
    void tap(std::string_view button);
    // Every axis back to 0 and every button let go (a dialog came up, the scene changed).
    void letGo();
    // A click on the button object at that path (as World::find finds it), made with the frame's control
    // events if the button is still there and showing.
    void click(std::string path);
    void makeClicks();

    bool holding(std::string_view button) const { return held_.contains(std::string(button)); }
    float axis(std::string_view axis) const;
    // Everything done so far, as {"events": [...]}.
    nlohmann::ordered_json timeline() const;
    std::size_t clicksMade() const { return clicksMade_; }

  private:
    void record(nlohmann::ordered_json event);

    Engine& engine_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<std::string, std::less<>> held_;
    std::vector<std::string> tapped_;
    std::vector<std::string> clicks_;
    nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
    std::size_t clicksMade_ = 0;
};

}  // namespace salvo
