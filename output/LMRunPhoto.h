#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class LMPhotoSnapshot;

// One photo of a run as a worker sees it: its file, how to compose it and its size. It
// shares nothing with the main thread; a snapshot's contents are fixed when it is taken.
struct LMRunPhoto {
    QString path;                    // the photo's file, for its name and metadata
    std::function<QImage()> compose; // the photo with its watermarks, null when undecodable
    QSize pixelSize;                 // from its header, for the memory it takes in hand
    // What compose draws from, for a JPEG rewritten without loss outside its watermarks.
    std::shared_ptr<const LMPhotoSnapshot> snapshot = nullptr;

    // The photo of a snapshot, composed from it on a worker, at the output size of
    // longEdge (LMPhotoSnapshot::composeForSave; 0: the photo's own size).
    static LMRunPhoto fromSnapshot(LMPhotoSnapshot snapshot, int longEdge = 0);
    // The last component of path.
    QString fileName() const;
};
