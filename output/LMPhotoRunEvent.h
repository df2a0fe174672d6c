#pragma once

#include <QString>
#include <QtGlobal>

// One step of a run as the progress sheet hears of it. The sheet makes its words from
// these fields alone (LMRunPhaseText), so a run never builds a sentence.
struct LMPhotoRunEvent {
    // The sheet's four phases, in the order a run sends them: Init once, Begin and Process
    // for each photo taken, End once. Progress comes between them whenever photos in hand
    // have been worked on, and moves the bar only.
    enum class Phase { Init, Begin, Process, End, Progress };
    // What the run does to its photos; it chooses the sheet's words.
    enum class Activity { Saving, Uploading };
    // The photo's outcome (Process); Pending in the other phases.
    enum class State { Pending, Succeeded, Failed };

    Phase phase = Phase::Init;
    Activity activity = Activity::Saving;
    State state = State::Pending;
    QString fileName;         // the photo's file name (Begin, Process)
    double percentDone = 0.0; // 0 to 100: the share of the list's photos finished (Process, End),
                              // or worked on so far (Progress)
    qint64 photoCount = 0;    // n: every photo of the list, taken or not
    qint64 succeeded = 0;     // photos that succeeded so far (End: in the whole run)

    bool operator==(const LMPhotoRunEvent &other) const = default;
};
