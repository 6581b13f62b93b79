// The build list: every scene's build index.

#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

// Replaces build.json with the whole input, reads it back and looks up one name, so the lookup
// also runs on whatever list a malformed file yields; the collected errors are not examined.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TypeRegistry types;
    const auto& folder = fuzz::scratchFolder(false);
    fuzz::writeFile("build.json", fuzz::asText(data, size));
    const SceneLoader loader(folder, types);
    std::vector<ContentError> errors;
    const BuildList list = loader.readBuildList(errors);
    (void)list.indexOf("Demo");
    return 0;
}
