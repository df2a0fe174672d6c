// libFuzzer target for the AVIF reader: the boxes read through our device reader, the primary
// image, its depth, alpha and colour.

#include "LMFuzzHandler.h"
#include "LMAvifHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzHandler<LMAvifHandler>(data, size);
}
