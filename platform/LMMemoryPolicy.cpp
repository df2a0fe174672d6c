#include "LMMemoryPolicy.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void LMMemoryPolicy::apply()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // A fixed threshold also turns off glibc's sliding one.
        mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
    });
}
