// Our wrapper around the platform's icon and cursor readers over arbitrary bytes: the choice
// of the largest picture and the budget.
#include <cstddef>
#include <cstdint>

#include "formats/platform_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const auto n = static_cast<int64_t>(size);
    C_Ico::decode(data, n, false);
    C_Ico::decode(data, n, true);
    return 0;
}
