#pragma once
// Reading one designer file from disk: refuses anything but a regular file without opening it (a named
// pipe would block the reader), refuses oversized files, turns JSON syntax errors into content errors, and
// names files the way error lines show them ("content/scenes/Demo.json").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/reflect/TypeInfo.h"

namespace salvo {

// No designer file comes near this; a bigger one is a mistake or hostile, and is refused before parsing.
inline constexpr std::uintmax_t MaxContentFileBytes = 16u * 1024u * 1024u;

// The file relative to the content folder's parent when it lies inside the folder, else as given.
std::string contentFileName(const std::filesystem::path& contentDir, const std::filesystem::path& file);

// The parsed file, or nothing with the reason added to errors (under the given file name).
// The JSON library's message without its "[json.exception.parse_error.101] " prefix, for a designer.
std::string withoutId(const Json::exception& error);

std::optional<Json> readContentFile(const std::filesystem::path& file, const std::string& name,
                                    std::vector<ContentError>& errors);

// The same checks on text already in memory: the size cap, JSON syntax (any error of the JSON library,
// such as a number too large for a double, is a content error, never an exception), and each key once in
// an object. A key given twice is one error at its pointer, but the document is still returned, so the
// caller can go on to report its other faults; nothing is returned only when the text does not parse.
std::optional<Json> parseContentText(std::string_view text, const std::string& name,
                                     std::vector<ContentError>& errors);

}  // namespace salvo
