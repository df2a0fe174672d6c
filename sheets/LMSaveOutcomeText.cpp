#include "LMSaveOutcomeText.h"

#include <QDir>
#include <QFileInfo>

QString LMSaveOutcomeText::photos(qint64 count)
{
    return count == 1 ? tr("1 photo") : tr("%1 photos").arg(count);
}

QString LMSaveOutcomeText::statusText(const LMPhotoRun::Summary &summary, const QString &folder)
{
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    const QString where = name.isEmpty() ? QDir::toNativeSeparators(folder) : name;
    QString text = summary.cancelled
        ? tr("Save cancelled: %1 of %2 saved to %3").arg(summary.succeeded).arg(photos(summary.planned), where)
        : tr("%1 saved to %2").arg(photos(summary.succeeded), where);
    const qint64 failed = summary.failedNames.size();
    if (failed > 0)
        text += QLatin1String("; ") + (failed == 1 ? tr("1 could not be saved") : tr("%1 could not be saved").arg(failed));
    return text;
}

QStringList LMSaveOutcomeText::failureLines(const LMPhotoRun::Summary &summary)
{
    QStringList lines;
    for (qsizetype i = 0; i < summary.failedNames.size(); ++i) {
        const QString reason = summary.failedReasons.value(i);
        lines << (reason.isEmpty() ? summary.failedNames.at(i) : tr("%1: %2").arg(summary.failedNames.at(i), reason));
    }
    return lines;
}
