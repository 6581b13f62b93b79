#pragma once
// The window the game is shown in: an SDL2 window with an OpenGL 3.3 core context (functions through
// libepoxy), its events, and reading back what was drawn. One per process: SDL's video subsystem is
// started when it opens and shut down when it closes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace salvo {

struct WindowSize {
    int width = 0;
    int height = 0;
};

// An image read back from the window: rows top first, 8-bit RGBA.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class GameWindow {
  public:
    static constexpr WindowSize DefaultSize{1280, 720};

    // Null with the reason in `problem` ("cannot open a display: ...") when there is no display or no
    // OpenGL 3.3 core context to be had.
    static std::unique_ptr<GameWindow> open(const std::string& title, WindowSize size, std::string& problem);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    // The drawable's size in pixels.
    WindowSize size() const;
    SDL_Window* handle() const { return window_; }
    void* context() const { return context_; }

    // Shows what was drawn.
    void present();
    // The frame drawn last, before present().
    Picture readPixels() const;
    // Takes the mouse for looking around (hidden, relative motion) or gives it back.
    void captureMouse(bool captured);

  private:
    GameWindow(SDL_Window* window, void* context) : window_(window), context_(context) {}

    SDL_Window* window_;
    void* context_;
};

}  // namespace salvo
