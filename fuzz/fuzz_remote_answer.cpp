// A remote configuration server's answer, read into the game's values.

#include "fuzz/FuzzSupport.h"
#include "kits/remote/ConfigValues.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ParsedConfig parsed = parseConfig(fuzz::asText(data, size));
    (void)parsed;
    return 0;
}
