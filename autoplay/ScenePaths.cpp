/*
 * Searches the scene depth first for the first object whose path matches, and reads whether a
 * button can be pressed or which text is shown on an object the world finds by path. A missing
 * object or component comes back as an empty handle, false or an empty string.
 */
#include "autoplay/ScenePaths.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace salvo {

namespace {

ObjectRef search(const GameObject& object, std::string_view path, bool includeInactive) {
    // Leaving here skips the whole subtree, so a hit has no inactive ancestor although only
    // activeSelf is read.
    if (!includeInactive && !object.activeSelf()) {
        return {};
    }
    // A parent is tested before its children, which keeps the result first in scene order.
    if (endsPath(object, path)) {
        return object.ref();
    }
    for (int i = 0; i < object.childCount(); ++i) {
        if (const ObjectRef child = object.child(i)) {
            if (ObjectRef found = search(*child, path, includeInactive)) {
                return found;
            }
        }
    }
    return {};
}

}  // namespace

ObjectRef findByPath(const World& world, std::string_view path, bool includeInactive) {
    for (const ObjectRef& root : world.roots()) {
        if (root) {
            if (ObjectRef found = search(*root, path, includeInactive)) {
                return found;
            }
        }
    }
    return {};
}

}  // namespace salvo

namespace salvo {

bool buttonShowing(const World& world, std::string_view path) {
    const ObjectRef object = world.find(path);
    if (!object) {
        return false;
    }
    const Ref<Button> button = object->getComponent<Button>();
    return button && button->isActiveAndEnabled() && button->interactable();
}

std::string textShown(const World& world, std::string_view path) {
    const ObjectRef object = world.find(path);
    const Ref<Text> text = object ? object->getComponent<Text>() : Ref<Text>();
    // An empty label and a missing one look the same to the caller.
    return text && text->isActiveAndEnabled() ? text->text() : std::string();
}

}  // namespace salvo
