// libFuzzer target for the camera raw reader: the makers' formats as libraw identifies them
// from memory, and their development.

#include "LMFuzzHandler.h"
#include "LMRawHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzHandler<LMRawHandler>(data, size);
}
