#pragma once
// What the fuzz targets share: a scratch content folder of this process's own (a copy of the game's content,
// so templates, clips and asset lists resolve), writing one input into it, and an engine that keeps quiet.
// Every target defines LLVMFuzzerTestOneInput; it must never crash, hang or leak, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/reflect/TypeRegistry.h"
#include "engine/runtime/Engine.h"

namespace salvo::fuzz {

// A folder under the system's temporary folder, made once per process and removed at exit; with
// `withContent` it starts as a copy of the game's content folder.
const std::filesystem::path& scratchFolder(bool withContent);

// Writes the bytes to the file (relative to the scratch folder), replacing what was there.
void writeFile(const std::filesystem::path& relative, std::string_view bytes);

std::string_view asText(const std::uint8_t* data, std::size_t size);

// Every type the game's scenes may name, registered once.
const TypeRegistry& gameTypes();

// No echo, an in-memory store, the scratch folder as the content.
EngineSettings quietSettings();

}  // namespace salvo::fuzz
