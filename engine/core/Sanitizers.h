#pragma once
// What this build runs under, for our own pools: under AddressSanitizer a pool either hands every block
// to the general heap or marks the blocks it holds as poisoned, so that a use after free of a pooled
// thing is still caught.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SALVO_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALVO_ADDRESS_SANITIZED 1
#endif
#endif

#if defined(SALVO_ADDRESS_SANITIZED)
#include <sanitizer/asan_interface.h>
#endif

namespace salvo {

#if defined(SALVO_ADDRESS_SANITIZED)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif

// Memory a pool holds for later: any access to it is reported until it is handed out again.
inline void poisonMemory([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(SALVO_ADDRESS_SANITIZED)
    __asan_poison_memory_region(start, bytes);
#endif
}

inline void unpoisonMemory([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(SALVO_ADDRESS_SANITIZED)
    __asan_unpoison_memory_region(start, bytes);
#endif
}

}  // namespace salvo
