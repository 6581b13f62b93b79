#include "window/ContentPictures.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/AssetSystem.h"
#include "engine/runtime/Engine.h"
#include "window/PictureFile.h"

namespace salvo {

ContentPictures::~ContentPictures() {
    for (const auto& [key, picture] : loaded_) {
        if (picture) {
            glDeleteTextures(1, &picture->texture);
        }
    }
}

const GlPicture* ContentPictures::load(Engine& engine, const std::string& file, bool repeat) {
    const std::string key = (repeat ? "repeat:" : "clamp:") + file;
    if (const auto it = loaded_.find(key); it != loaded_.end()) {
        return it->second ? &*it->second : nullptr;
    }
    // A picture that cannot be read is drawn as if the content named none, and is not retried every frame.
    // It is not logged: the window's log stays the headless run's, line for line.
    std::string problem;
    const std::optional<Picture> read = readPictureFile(engine.settings().contentDir / file, problem);
    if (!read) {
        loaded_.emplace(key, std::nullopt);
        return nullptr;
    }
    GlPicture picture{0, read->width, read->height};
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top first, so texture coordinate v = 0 is the picture's top row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, read->width, read->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 read->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return &*loaded_.emplace(key, picture).first->second;
}

const GlPicture* ContentPictures::texture(Engine& engine, std::string_view name) {
    const AssetSystem* assets = engine.system<AssetSystem>();
    const Texture* texture = assets != nullptr ? assets->textures().find(name) : nullptr;
    if (texture == nullptr || texture->file.empty()) {
        return nullptr;
    }
    return load(engine, texture->file, true);
}

std::optional<SpritePicture> ContentPictures::sprite(Engine& engine, std::string_view name) {
    const AssetSystem* assets = engine.system<AssetSystem>();
    const Sprite* sprite = assets != nullptr ? assets->sprites().find(name) : nullptr;
    if (sprite == nullptr || sprite->file.empty()) {
        return std::nullopt;
    }
    const GlPicture* picture = load(engine, sprite->file, false);
    if (picture == nullptr) {
        return std::nullopt;
    }
    const auto w = static_cast<float>(picture->width);
    const auto h = static_cast<float>(picture->height);
    SpritePicture shown{picture, 0.f, 0.f, 1.f, 1.f, w, h};
    if (sprite->rect) {
        // A part reaching past the picture's edge is cut at it; one with nothing left is the whole.
        const float x0 = std::clamp(sprite->rect->x, 0.f, w);
        const float y0 = std::clamp(sprite->rect->y, 0.f, h);
        const float x1 = std::clamp(sprite->rect->x + sprite->rect->width, 0.f, w);
        const float y1 = std::clamp(sprite->rect->y + sprite->rect->height, 0.f, h);
        if (x1 > x0 && y1 > y0) {
            shown = {picture, x0 / w, y0 / h, x1 / w, y1 / h, x1 - x0, y1 - y0};
        }
    }
    return shown;
}

}  // namespace salvo
