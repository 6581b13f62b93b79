/*
 * Gives fuzz targets a folder per process, file writing inside it, a shared type registry and
 * engine settings that point at the folder. A target that needs the game's content must call
 * scratchFolder(true) before writeFile or quietSettings, because both pass false.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <system_error>

#include "game/GameSetup.h"

namespace salvo::fuzz {

namespace {

struct Scratch {
    std::filesystem::path folder;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

const std::filesystem::path& scratchFolder(bool withContent) {
    // Runs on the first call only, whose withContent then holds for the process: after
    // scratchFolder(false), a later scratchFolder(true) returns the same folder without content.
    static const Scratch scratch = [withContent] {
        Scratch made;
        made.folder = std::filesystem::temp_directory_path() / ("salvo-fuzz-" + std::to_string(::getpid()));
        std::error_code ignored;
        // Process ids are reused, so a killed run may have left a folder of this name.
        std::filesystem::remove_all(made.folder, ignored);
        std::filesystem::create_directories(made.folder);
        if (withContent) {
            std::filesystem::copy(SALVO_CONTENT_DIR, made.folder, std::filesystem::copy_options::recursive);
        }
        return made;
    }();
    return scratch.folder;
}

void writeFile(const std::filesystem::path& relative, std::string_view bytes) {
    const std::filesystem::path file = scratchFolder(false) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

const TypeRegistry& gameTypes() {
    static const TypeRegistry& types = [] {
        // Returned through std::cref, as a plain return would deduce a copy instead of referring
        // to this static.
        static TypeRegistry registry;
        registerAllTypes(registry);
        return std::cref(registry);
    }();
    return types;
}

EngineSettings quietSettings() {
    EngineSettings settings;
    settings.echoLog = false;
    settings.contentDir = scratchFolder(false);
    return settings;
}

}  // namespace salvo::fuzz
