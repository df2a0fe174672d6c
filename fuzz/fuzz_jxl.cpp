// libFuzzer target for the JPEG XL reader: the header fed in chunks, then the code stream or
// container, depth, alpha and profile.

#include "LMFuzzHandler.h"
#include "LMJxlHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzHandler<LMJxlHandler>(data, size);
}
