// A scene file as a designer might write it, or break it: read and checked, never run.

#include "engine/content/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TypeRegistry& types = fuzz::gameTypes();
    const auto& folder = fuzz::scratchFolder(true);
    fuzz::writeFile("scenes/Fuzzed.json", fuzz::asText(data, size));
    const SceneLoader loader(folder, types);
    (void)loader.loadFile(folder / "scenes" / "Fuzzed.json");
    return 0;
}
