#pragma once

#include "LMWatermarkBaseItem.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

struct LMComposeMark;

// A photo and copies of its watermarks, made on the main thread, composed on any thread.
// It shares no object with the model, so a worker can compose while the canvas redraws.
// Its contents never change after capture; copies share them.
class LMPhotoSnapshot
{
public:
    LMPhotoSnapshot();
    ~LMPhotoSnapshot();
    LMPhotoSnapshot(const LMPhotoSnapshot &);
    LMPhotoSnapshot &operator=(const LMPhotoSnapshot &);
    LMPhotoSnapshot(LMPhotoSnapshot &&) noexcept;
    LMPhotoSnapshot &operator=(LMPhotoSnapshot &&) noexcept;

    // Copies the watermarks of a photo, in list order, on the thread that owns them.
    // skipTextIndex leaves out the text watermark at that index (the one being edited in
    // place); -1 keeps all. Every other watermark is drawn, whatever its kind. The tokens
    // of texts (LMTextTokens) are filled in from the photo's file, {counter} with counter.
    static LMPhotoSnapshot capture(const QString &path, const QSizeF &photoSize,
                                   const LMWatermarkList &watermarks, qint64 skipTextIndex = -1,
                                   qint64 counter = 1);

    QString path() const;
    QSizeF photoSize() const;
    // Watermarks that will be drawn.
    int markCount() const;
    // The plain texts the text watermarks draw, tokens filled in, in drawing order.
    QStringList markTexts() const;

    // Decodes the photo afresh and draws every watermark at full resolution; a null
    // image when the photo cannot be decoded. Keeps nothing afterwards.
    QImage composeForSave() const;
    // At an output size: the photo reduced so that its long edge is longEdge pixels (never
    // enlarged; 0 or more than its own long edge keeps its size) and the watermarks drawn
    // at that size, so text stays sharp rather than being reduced with the photo.
    QImage composeForSave(int longEdge) const;
    // The size composeForSave(longEdge) gives a photo of photoSize.
    static QSize outputSize(const QSizeF &photoSize, int longEdge);

private:
    friend class LMComposer;
    struct Data;
    std::shared_ptr<const Data> d;
};
