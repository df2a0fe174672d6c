#pragma once

class LMPhotoRun;

// While it lives, SIGINT and SIGTERM cancel the run: no photo starts after the signal,
// the photos in hand are finished, written and recorded. A second signal ends the process
// at once (what is written stays whole: names are given only to finished files).
class LMBatchSignals
{
public:
    explicit LMBatchSignals(LMPhotoRun &run);
    ~LMBatchSignals();
    LMBatchSignals(const LMBatchSignals &) = delete;
    LMBatchSignals &operator=(const LMBatchSignals &) = delete;

    // The first signal received, 0 when none.
    static int received();
};
