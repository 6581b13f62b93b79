#pragma once
// The scene objects a hunting zombie may chase in place of the player. Which one it chases depends on the
// stored "levels" and on the zombie's object name (a copy of a template is named after it with "(Clone)"
// appended); the check of a level does not know the stored value, so it takes every target a name may
// lead to.

#include <span>
#include <string_view>

namespace salvo {

// Every special target an agent of this object name may chase; empty for a name that chases only the
// player.
std::span<const std::string_view> specialTargetsOf(std::string_view agentName);

}  // namespace salvo
