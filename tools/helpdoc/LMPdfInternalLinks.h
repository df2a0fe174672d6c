#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns the links to "#name" that QPdfWriter writes as web links into links to places in
// the document itself, by an incremental update appended to the file: each such link
// object is written again with a destination, and a new cross-reference section points
// at the new versions.
class LMPdfInternalLinks
{
public:
    struct Target {
        int page = 0;  // from 0
        double y = 0;  // PDF points from the page's bottom edge
    };

    // Answers the updated file, or an empty array when pdf is not in the expected form or
    // a link names an unknown target. linked counts the links that were rewritten.
    static QByteArray resolve(const QByteArray &pdf, const QHash<QString, Target> &targets, int *linked = nullptr);
};
