#pragma once
// The scene's widgets drawn with Dear ImGui over the 3D view, and the person's clicks and drags on them.
// Widgets the designer laid out (a WidgetLayout on them or on an object above them, engine/ui/WidgetLayout.h)
// are drawn in their places on the 1280 x 720 canvas scaled to the window, parents before children: a
// widget with a layout where it says, at the size it gives (else at the widget's own); one without, inside
// a laid-out parent, at its own size with its middle on the parent's, moved by its local position (canvas
// pixels, +Y up), and so are the objects between that only group widgets; a panel (a layout on an object
// with no widget) is filled with its backing colour, when it has one. The rest are laid out as the scene
// groups them: the widgets under one parent object make one panel, in scene order, side by side from the
// top-left; a widget object with a position of its own is placed there instead, in pixels from the middle
// of the canvas.
//
// Texts show their string in their colour (laid out, in the middle of their place, or wrapped at its
// width); images the picture of the sprite they show (the override sprite while set) in their colour, as
// far from the left as their fill amount, or, for a sprite without a picture, their colour filled that far
// and the sprite's name; sliders their range and value. A button with an image is that picture (else a
// face in the image's colour) with its text over it: the text on the button's object or below it, else its
// name on a plain face. A button that is not interactable is drawn greyed and takes no click. What the
// person does becomes a widget call for the next frame (Button "Click", Slider "SetValue"), made by
// WindowInput where a timeline's calls land.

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

// Where a widget (or a laid-out panel) was drawn, in window pixels (top-left origin).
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
