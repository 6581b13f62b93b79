// An input timeline (`salvo play --input`), checked against the game's types.

#include "app/InputTimeline.h"
#include "engine/reflect/TypeRegistry.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TypeRegistry& types = fuzz::gameTypes();
    (void)InputTimeline::parse({reinterpret_cast<const char*>(data), size}, "fuzzed.json", types);
    return 0;
}
