#pragma once
// Hints to the system about how the program uses its memory.

#include <cstddef>

namespace quovex::native {

// Asks for huge pages under a large block that is about to be written from end to end (a
// decoded photo): the system then maps it with a few hundred faults instead of tens of
// thousands. Small blocks, and systems without huge pages, are left as they are.
void prefer_huge_pages(void* block, size_t bytes);

}  // namespace quovex::native
