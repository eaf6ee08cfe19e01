/*
 * Passes a page-size hint to the kernel and ignores the result.
 */
#include "native/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace quovex::native {

void prefer_huge_pages(void* block, size_t bytes) {
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (!block || bytes < 8 * kHuge) return;
    auto begin = reinterpret_cast<uintptr_t>(block);
    // Rounds inward to 2 MiB boundaries, so memory beside the block is never advised.
    uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace quovex::native
