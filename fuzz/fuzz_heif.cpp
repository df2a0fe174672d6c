// libFuzzer target for the HEIF/HEIC reader: the box structure through libheif, the primary
// image, its colour profile and alpha.

#include "LMFuzzHandler.h"
#include "LMHeifHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzHandler<LMHeifHandler>(data, size);
}
