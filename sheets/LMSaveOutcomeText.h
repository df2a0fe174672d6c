#pragma once

#include "LMPhotoRun.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the window says once a save has ended: one status line, and a note line per photo
// that could not be saved with its reason.
class LMSaveOutcomeText
{
    Q_DECLARE_TR_FUNCTIONS(LMSaveOutcomeText)

public:
    // "12 photos saved to Folder"; after Cancel, how many of the photos to save were.
    static QString statusText(const LMPhotoRun::Summary &summary, const QString &folder);
    // "name: reason" for each photo that failed, in list order.
    static QStringList failureLines(const LMPhotoRun::Summary &summary);

private:
    static QString photos(qint64 count);
};
