#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// A photo and copies of its watermarks, made on the main thread, composed on any thread.
// It shares no object with the model, so a worker can compose while the canvas redraws.
class LMPhotoSnapshot
{
public:
    LMPhotoSnapshot();
    ~LMPhotoSnapshot();
    LMPhotoSnapshot(const LMPhotoSnapshot &);
    LMPhotoSnapshot &operator=(const LMPhotoSnapshot &);
    LMPhotoSnapshot(LMPhotoSnapshot &&) noexcept;
    LMPhotoSnapshot &operator=(LMPhotoSnapshot &&) noexcept;

    QString path() const;
    QSizeF photoSize() const;

    // Decodes the photo afresh and draws every watermark at full resolution; a null
    // image when the photo cannot be decoded. Keeps nothing afterwards.
    QImage composeForSave() const;

private:
    friend class LMImageItemDataItem;
    friend class LMComposer;
    struct Data;
    std::unique_ptr<Data> d;
};
