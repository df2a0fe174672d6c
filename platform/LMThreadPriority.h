#pragma once

// Scheduling of the threads that decode in the background (thumbnails, the shown photo).
class LMThreadPriority
{
public:
    // Lowers the calling thread's priority by kNiceSteps, once per thread. When cores are
    // short the window's thread then gets most of the processor, yet background work still
    // moves on (idle scheduling could stall it behind any busy process).
    static void lowerForBackgroundWork();

    static constexpr int kNiceSteps = 10;
};
