#pragma once
// Reading a picture file the content names (PNG, JPEG, BMP, TGA: what stb_image reads) into 8-bit RGBA,
// rows top first, for the view's textures and the widgets' sprites.

#include <filesystem>
#include <optional>
#include <string>

#include "window/GameWindow.h"

namespace salvo {

// Pictures larger than this a side are refused: no texture of the game needs more, and a damaged header
// must not make us allocate gigabytes.
inline constexpr int MaxPictureSide = 8192;

// The picture, or none with the reason in `problem` ("no such file", "not a picture: ...").
std::optional<Picture> readPictureFile(const std::filesystem::path& file, std::string& problem);

}  // namespace salvo
