#pragma once
// The names designers give scenes and templates become file paths; this rule keeps every such path
// inside the content folder (no separators, no "..", nothing hidden).

#include <string_view>

namespace salvo {

// Letters, digits, space, '_', '-' and '.', not empty and not starting with '.'.
bool isContentName(std::string_view name);

// What an error line says was expected where a bad name stands.
inline constexpr std::string_view SceneNameRule = "a scene name (letters, digits, space, _ - .)";
inline constexpr std::string_view TemplateNameRule = "a template name (letters, digits, space, _ - .)";

}  // namespace salvo
