#include "LMThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

void LMThreadPriority::lowerForBackgroundWork()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the nice value belongs to the thread: PRIO_PROCESS with a thread id.
    const pid_t thread = gettid();
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(thread), current + kNiceSteps);
}
