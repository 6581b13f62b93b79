// A template file, read through a scene that places it twice and overrides a field of one copy.

#include "engine/content/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TypeRegistry& types = fuzz::gameTypes();
    const auto& folder = fuzz::scratchFolder(true);
    static const bool sceneWritten = [] {
        fuzz::writeFile("scenes/UsesFuzzed.json", R"({"objects": [
            {"id": "a", "template": "Fuzzed"},
            {"id": "b", "template": "Fuzzed", "position": [1, 0, 0], "overrides": {}}]})");
        return true;
    }();
    (void)sceneWritten;
    fuzz::writeFile("templates/Fuzzed.json", fuzz::asText(data, size));
    const SceneLoader loader(folder, types);
    (void)loader.loadFile(folder / "scenes" / "UsesFuzzed.json");
    return 0;
}
