// The asset lists (sprites, textures, materials, audio clips), checked as `salvo validate` checks the
// content folder. The first byte chooses the list; the rest is its file.

#include <array>
#include <sstream>
#include <string_view>

#include "app/ValidateCommand.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::array<std::string_view, 4> Lists = {"sprites.json", "textures.json", "materials.json",
                                                       "audio/clips.json"};
    if (size == 0) {
        return 0;
    }
    const auto& folder = fuzz::scratchFolder(true);
    static const bool trimmed = [&folder] {
        // Only the lists are checked: no scenes, an empty build list.
        std::filesystem::remove_all(folder / "scenes");
        std::filesystem::remove_all(folder / "templates");
        fuzz::writeFile("build.json", R"({"scenes": []})");
        return true;
    }();
    (void)trimmed;
    const std::string_view list = Lists[data[0] % Lists.size()];
    fuzz::writeFile(list, fuzz::asText(data + 1, size - 1));
    std::ostringstream out;
    std::ostringstream err;
    (void)runValidate({"--content", folder.string()}, out, err);
    fuzz::writeFile(list, "");
    std::filesystem::remove(folder / list);
    return 0;
}
