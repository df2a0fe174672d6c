// libFuzzer target for the WebP reader: the RIFF header, still images (lossy, lossless,
// alpha), animations and the ICC chunk.

#include "LMFuzzHandler.h"
#include "LMWebpHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzHandler<LMWebpHandler>(data, size);
}
