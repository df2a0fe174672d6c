#pragma once

#include "LMPhotoFacts.h"
#include "LMSaveOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

// The names a batch save gives its files. A candidate is numbered by a counter k:
// k = 0 is the plain name N, k >= 1 is B + "_" + k + "." + X, the counter appended to the
// base B, never to a numbered name.
class LMSaveNaming
{
public:
    LMSaveNaming(const LMSaveOptions &options, qint64 photoCount);

    // B: the photo's file name without its extension, or the common name (a "/" in it
    // becomes "_"). A common name with tokens (LMTextTokens) is filled in for the photo
    // at index, {counter} counting from 1 in list order, and what cannot stand in a file
    // name replaced; it is then not numbered by its place.
    QString baseName(const QString &photoPath, qint64 index = 0) const;
    // The candidate with counter k for the photo at index (0-based position in the list).
    QString candidate(const QString &photoPath, qint64 index, int k) const;
    // The first counter from `from` on whose name is not taken in folder (anything there,
    // a dangling link included, takes it).
    int freeCounter(const QString &folder, const QString &photoPath, qint64 index, int from = 0) const;

    static bool isTaken(const QString &path);

    // The counters one run over photoPaths (the whole list, in order) gives into an empty
    // folder: each photo's first candidate no earlier photo of the list took. A run that
    // starts each photo from its planned counter names a list split over several runs
    // into one folder as one run would.
    QList<int> plannedCounters(const QStringList &photoPaths) const;

private:
    bool hasTokens() const;

    LMSaveOptions m_options;
    qint64 m_photoCount;
    // The facts of the photo last named, read once for all its candidates.
    mutable QString m_factsPath;
    mutable LMPhotoFacts m_facts;
};
