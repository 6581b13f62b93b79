#pragma once
// The pictures the content's textures and sprites name, as OpenGL textures, read from the content folder
// the first time something draws them and kept for the run. A texture or sprite that names no file has no
// picture (the view and the widgets draw its colour instead), and so has a file that cannot be read: that is
// not logged, so that a window run logs what the same run headless logs.
//
// A sprite's "rect" is its part of the picture in pixels from the picture's top-left corner ([x, y, width,
// height]); without one it is the whole picture.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace salvo {

class Engine;

struct GlPicture {
    unsigned texture = 0;  // the OpenGL name
    int width = 0;         // pixels
    int height = 0;
};

// What a sprite shows: its picture and its part of it, in texture coordinates (0 to 1, top-left first).
struct SpritePicture {
    const GlPicture* picture = nullptr;
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
    float width = 0.f;  // the part's size, pixels
    float height = 0.f;
};

class ContentPictures {
  public:
    // Needs the window's OpenGL context current, for as long as it lives.
    ContentPictures() = default;
    ContentPictures(const ContentPictures&) = delete;
    ContentPictures& operator=(const ContentPictures&) = delete;
    ~ContentPictures();

    // The picture of the texture of that name; null when it has none (or is not declared).
    const GlPicture* texture(Engine& engine, std::string_view name);
    // The picture of the sprite of that name; none when it has none (or is not declared).
    std::optional<SpritePicture> sprite(Engine& engine, std::string_view name);

  private:
    // Surfaces repeat their picture; sprites stop at its edge.
    const GlPicture* load(Engine& engine, const std::string& file, bool repeat);

    std::map<std::string, std::optional<GlPicture>, std::less<>> loaded_;  // by wrap and file
};

}  // namespace salvo
