#pragma once

#include "LMSaveNaming.h"
#include "LMSaveOptions.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <functional>

class QIODevice;

// Phase names of the progress sheet's messages.
inline constexpr char kLMInitUpload[] = "LMInitUpload";
inline constexpr char kLMBeginUpload[] = "LMBeginUpload";
inline constexpr char kLMProcessUpload[] = "LMProcessUpload";
inline constexpr char kLMEndUpload[] = "LMEndUpload";

// The save thread's work: every photo of the list (or the selected ones) composed, encoded
// and written into one folder under names that never replace a file. It shares nothing
// with the main thread but the cancel flag: the photos arrive as compose functions over
// snapshots, and the phase messages leave through the report function.
class LMBatchSave
{
public:
    struct Photo {
        QString path;                    // the photo's file, for its name and metadata
        std::function<QImage()> compose; // the photo with its watermarks, null when undecodable
    };
    struct Outcome {
        QStringList writtenPaths;        // in the order written
        QStringList failedNames;         // file names of the photos not written
        bool cancelled = false;
    };
    using Report = std::function<void(const QVariantList &phaseMessage)>;
    using Encoder = std::function<bool(const QImage &image, QIODevice *device, const QString &saveType)>;

    LMBatchSave(const QString &folder, const LMSaveOptions &options, QList<Photo> photos,
                QList<qint64> selection);

    // Runs the whole batch on the calling thread. cancel is tested before each photo.
    Outcome saveData(const std::atomic<bool> &cancel, const Report &report);

    // Encodes image with the encoding of formatIndex and writes it into savePath under
    // saveName, or, when that name is taken meanwhile, under the photo's next free name.
    // Returns the name written; empty when nothing was written.
    // The image is taken by value: a caller that hands over its only reference lets the
    // profile be set without copying the pixels, and the pixels be freed once encoded.
    QString formatImage(QImage image, int formatIndex, const QString &savePath, const QString &saveName);

    // Replaces the encoder (tests inject failures here).
    void setEncoder(Encoder encoder) { m_encoder = std::move(encoder); }
    // Runs after a photo is encoded and flushed, just before it is put under its name.
    void setBeforePlaceHook(std::function<void(const QString &finalPath)> hook) { m_beforePlace = std::move(hook); }

    // The encoding of each format index: "jpg", "jpeg", "bmp", "png", "gif", "tiff".
    static QString encodingForIndex(int formatIndex);
    // Streams the encoded file into device, the temporary file that is named only on success.
    static bool encode(const QImage &image, QIODevice *device, const QString &saveType);
    // "%@%ld %@" of state, n and "in total.".
    static QString stateText(const char *state, qint64 n);

private:
    bool isSelected(qint64 index) const;

    QString m_folder;
    LMSaveOptions m_options;
    QList<Photo> m_photos;
    QList<qint64> m_selection;
    LMSaveNaming m_naming;
    // The photo in hand, for its metadata and its next names.
    qint64 m_current = -1;
    int m_currentCounter = 0;
    Encoder m_encoder;
    std::function<void(const QString &)> m_beforePlace;
};
