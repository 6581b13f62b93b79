#pragma once
// One change made to the preference store (a value saved, or everything erased), as handed to the store's
// observer so the trace writer can record what the game kept between runs.

#include <cstdint>
#include <string>

namespace salvo {

enum class StoreChangeKind { SetInt, SetFloat, EraseAll };

struct StoreChange {
    StoreChangeKind kind = StoreChangeKind::SetInt;
    std::string key;  // empty for EraseAll
    int32_t intValue = 0;
    float floatValue = 0.f;
};

}  // namespace salvo
