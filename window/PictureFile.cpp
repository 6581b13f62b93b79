/*
 * Checks a picture file in stages, cheapest first, then decodes it into a Picture that owns its
 * pixels. Each refusal fills in the reason and returns nothing.
 */
#include "window/PictureFile.h"

#include <stb_image.h>

#include <memory>
#include <system_error>

namespace salvo {

std::optional<Picture> readPictureFile(const std::filesystem::path& file, std::string& problem) {
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        problem = "no such file";
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads just the header, so the size limit applies before memory for the pixels is allocated.
    if (stbi_info(file.c_str(), &width, &height, &channels) == 0) {
        problem = std::string("not a picture: ") + stbi_failure_reason();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide) {
        problem = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels; at most " + std::to_string(MaxPictureSide) + " a side are read";
        return std::nullopt;
    }
    // The 4 asks for RGBA whatever the file holds. The pointer frees stb_image's buffer on both
    // returns below.
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load(file.c_str(), &width, &height, &channels, 4), stbi_image_free);
    if (pixels == nullptr) {
        problem = std::string("not a picture: ") + stbi_failure_reason();
        return std::nullopt;
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return picture;
}

}  // namespace salvo
