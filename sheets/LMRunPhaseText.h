#pragma once

#include "LMPhotoRunEvent.h"

#include <QCoreApplication>
#include <QString>

// The progress sheet's words for a run's events, all made here: the opening message
// (Init), the state text that follows the photo's file name (Begin, Process) and the note
// at the end of an upload (End).
class LMRunPhaseText
{
    Q_DECLARE_TR_FUNCTIONS(LMRunPhaseText)

public:
    // Init: "Ready to save photos..." or "Ready to start uploading photos...";
    // Begin, Process: e.g. " successfully saved,12 in total.";
    // End: e.g. "3 photos have been uploaded,5 in total." (empty for a save, whose sheet
    // closes without a note).
    static QString text(const LMPhotoRunEvent &event);

private:
    static QString stateText(const LMPhotoRunEvent &event);
    static QString summaryText(const LMPhotoRunEvent &event);
    // "%@%ld %@" of state, n and "in total.".
    static QString inTotal(const QString &state, qint64 n);
};
