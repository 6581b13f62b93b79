#pragma once
// The scene's widgets drawn with Dear ImGui over the 3D view, and the person's clicks and drags on them.
// Widgets are laid out as the scene groups them: the widgets under one parent object (a panel, a dialog,
// the HUD's canvas) make one panel, in scene order; a widget object with a position of its own is placed
// there instead, in pixels from the middle of a 1280 x 720 canvas (+Y up) scaled to the window. Texts show
// their string in their colour; images the picture of the sprite they show (the override sprite while
// set) in their colour, as far from the left as their fill amount, or, for a sprite without a picture,
// their colour as a bar filled that far and the sprite's name; sliders their range and value. A button
// with an image is that picture (else a face in the image's colour) with its text over it: the text on
// the button's object or below it, else its name on a plain face. A button that is not interactable is
// drawn greyed and takes no click. What the person does becomes a widget call for the next frame (Button
// "Click", Slider "SetValue"), made by WindowInput where a timeline's calls land.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "window/GameWindow.h"

union SDL_Event;

namespace salvo {

class ContentPictures;
class Engine;
class WindowInput;

// Where a widget was drawn, in window pixels (top-left origin).
struct WidgetRect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
};

class WidgetPanel {
  public:
    // Needs the window's OpenGL context current; the pictures outlive the panel.
    WidgetPanel(GameWindow& window, ContentPictures& pictures);
    WidgetPanel(const WidgetPanel&) = delete;
    WidgetPanel& operator=(const WidgetPanel&) = delete;
    ~WidgetPanel();

    // An event for the widgets; true when they took it (the mouse is over a panel, a text is typed).
    bool handle(const SDL_Event& event);
    void draw(Engine& engine, WindowInput& input);
    // For the next draw only: the mouse at this window pixel, its left button down or up, whatever the
    // real mouse does (scripted clicks: down for one draw, up the next).
    void scriptMouse(float x, float y, bool down);
    // The widgets drawn last, by object path.
    const std::map<std::string, WidgetRect>& drawn() const { return drawn_; }

  private:
    struct ScriptedMouse {
        float x = 0.f;
        float y = 0.f;
        bool down = false;
    };
    ContentPictures& pictures_;
    std::map<std::string, WidgetRect> drawn_;
    std::optional<ScriptedMouse> scripted_;
};

}  // namespace salvo
