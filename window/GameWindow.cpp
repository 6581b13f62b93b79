/*
 * Opens an SDL window with its OpenGL context, shows frames in it and reads them back. open()
 * clears four hurdles in turn (a display, SDL's start, the window, the context), and a failure
 * past SDL's start undoes the earlier steps before returning null. The object then owns window,
 * context and SDL itself until its destructor. Within a frame the order is draw, readPixels() if
 * wanted, then present().
 */
#include "window/GameWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace salvo {

std::unique_ptr<GameWindow> GameWindow::open(const std::string& title, WindowSize size,
                                             std::string& problem) {
    // An SDL_VIDEODRIVER set by the user skips this check and the one on the chosen driver below.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        const bool x11 = SDL_getenv("DISPLAY") != nullptr;
        const bool wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
        if (!x11 && !wayland) {
            problem = "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        // With DISPLAY alone set, SDL is held to X11 and does not try other drivers.
        if (!wayland) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        problem = std::string("cannot open a display: ") + SDL_GetError();
        return nullptr;
    }
    // SDL falls back on drawing off screen when there is no display; that is no window to play in, unless
    // asked for by name (SDL_VIDEODRIVER=offscreen).
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        problem =
            "cannot open a display (no X11 or Wayland display: DISPLAY and WAYLAND_DISPLAY are unset or "
            "unusable)";
        SDL_Quit();
        return nullptr;
    }
    // SDL reads these attributes while creating the window and context, so they must be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.width, size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        // The error text is copied before the clean-up calls, which could replace it.
        problem = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        problem = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    // The engine paces the frames itself; waiting for the display as well would halve the rate when a
    // frame misses it.
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<GameWindow>(new GameWindow(window, context));
}

GameWindow::~GameWindow() {
    // Reverse order of open(): the context goes before its window, and SDL last.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

WindowSize GameWindow::size() const {
    WindowSize out;
    SDL_GL_GetDrawableSize(window_, &out.width, &out.height);
    return out;
}

void GameWindow::present() {
    SDL_GL_SwapWindow(window_);
}

Picture GameWindow::readPixels() const {
    Picture picture;
    // The size is in drawable pixels, which on a high-density display can exceed the window's own
    // units.
    const WindowSize drawn = size();
    picture.width = drawn.width;
    picture.height = drawn.height;
    const auto rowBytes = static_cast<std::size_t>(drawn.width) * 4;
    std::vector<std::uint8_t> bottomFirst(rowBytes * static_cast<std::size_t>(drawn.height));
    // Rows must follow each other without padding to match rowBytes. Under an alignment of 8, a
    // picture 3 wide would take 16 bytes a row instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // After a swap the back buffer's contents are undefined, so this has to run before present().
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, drawn.width, drawn.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    // OpenGL's rows run bottom first.
    picture.rgba.resize(bottomFirst.size());
    for (int y = 0; y < drawn.height; ++y) {
        // For a height of 720, y = 0 copies row 719 and y = 719 copies row 0.
        const auto from = static_cast<std::size_t>(drawn.height - 1 - y) * rowBytes;
        std::copy_n(
            bottomFirst.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
            picture.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes));
    }
    // The window's alpha is whatever blending left there: a picture of it is opaque.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = 255;
    }
    return picture;
}

void GameWindow::captureMouse(bool captured) {
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

}  // namespace salvo
