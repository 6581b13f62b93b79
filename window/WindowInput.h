#pragma once
// What the person at the window does, given to the engine where a scripted timeline's input lands, and
// written down as that timeline: keys, buttons and axes go in when the frame samples its input; clicks and
// drags on the widgets are calls (Button "Click", Slider "SetValue") made at the frame's control events,
// after the first-frame hooks and before the every-frame hooks. The record is the input timeline file's
// "events", each at the frame it took effect, so `salvo replay` plays the same frames headless.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/EngineSystem.h"
#include "window/ControlMap.h"

namespace salvo {

class Engine;

// An operation of a widget the person used, by the object's path (see World::find) and the type's name.
struct WidgetCall {
    std::string object;
    std::string component;
    std::string operation;
    nlohmann::ordered_json argument;  // null for none, or a number
};

class WindowInput : public EngineSystem {
  public:
    explicit WindowInput(Engine& engine) : engine_(engine) {}

    // For the next frame stepped.
    void queue(std::vector<ControlChange> changes);
    void queue(WidgetCall call);

    void sampleInput() override;
    void controlEvents() override;

    // Everything applied so far, as an input timeline: {"events": [...]}.
    nlohmann::ordered_json timeline() const;

  private:
    void record(const nlohmann::ordered_json& event);

    Engine& engine_;
    std::vector<ControlChange> changes_;
    std::vector<WidgetCall> calls_;
    std::vector<WidgetCall> callsDue_;
    nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
};

}  // namespace salvo
