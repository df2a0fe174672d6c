#pragma once

#include "LMEmbeddedMetadata.h"
#include "LMOrderedWorkers.h"
#include "LMSaveNaming.h"
#include "LMSaveOptions.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class LMPhotoSnapshot;
class LMSafeFileWriter;

// Phase names of the progress sheet's messages.
inline constexpr char kLMInitUpload[] = "LMInitUpload";
inline constexpr char kLMBeginUpload[] = "LMBeginUpload";
inline constexpr char kLMProcessUpload[] = "LMProcessUpload";
inline constexpr char kLMEndUpload[] = "LMEndUpload";

// The save thread's work: every photo of the list (or the selected ones) composed, encoded
// and written into one folder under names that never replace a file. It shares nothing
// with the main thread but the cancel flag: the photos arrive as compose functions over
// snapshots, and the phase messages leave through the report function.
//
// Several photos are composed and encoded at once, each on a worker of its own, into
// temporary files; the calling thread names and places them and reports them in photo
// order, so the lines, the names and the files are those of one photo after another.
class LMBatchSave
{
public:
    struct Photo {
        QString path;                    // the photo's file, for its name and metadata
        std::function<QImage()> compose; // the photo with its watermarks, null when undecodable
        QSize pixelSize;                 // from its header, for the memory it takes in hand
        // What compose draws from, for a JPEG rewritten without loss outside its watermarks.
        std::shared_ptr<const LMPhotoSnapshot> snapshot = nullptr;

        // The photo of a snapshot, composed from it on a worker.
        static Photo fromSnapshot(LMPhotoSnapshot snapshot);
    };
    struct Outcome {
        QStringList writtenPaths;        // in the order written
        QStringList failedNames;         // file names of the photos not written
        bool cancelled = false;
    };
    using Report = std::function<void(const QVariantList &phaseMessage)>;
    // The photo's metadata for the encoder to write as it encodes; empty when the file gets
    // it afterwards or has none.
    using Encoder = std::function<bool(const QImage &image, QIODevice *device, const QString &saveType,
                                       const LMEmbeddedMetadata &metadata)>;

    LMBatchSave(const QString &folder, const LMSaveOptions &options, QList<Photo> photos,
                QList<qint64> selection);

    // Runs the whole batch; the calling thread reports, names and places. cancel is tested
    // before each photo is started; photos already in hand are finished and reported.
    Outcome saveData(const std::atomic<bool> &cancel, const Report &report);

    // Workers and memory for the photos in hand; by default the cores and half of the
    // memory available when the run starts.
    void setLimits(const LMOrderedWorkers::Limits &limits) { m_limits = limits; }
    static LMOrderedWorkers::Limits defaultLimits();
    // What one photo of this size holds while it is in hand: decoded, composed, encoded.
    static qint64 bytesInHand(const QSize &pixelSize);
    static constexpr double kBytesPerPixelInHand = 4.2;
    // The most photos and bytes in hand at once during the last run.
    LMOrderedWorkers::Peaks peaks() const { return m_peaks; }

    // Encodes image with the encoding of formatIndex and writes it into savePath under
    // saveName, or, when that name is taken meanwhile, under the photo's next free name.
    // Returns the name written; empty when nothing was written.
    // The image is taken by value: a caller that hands over its only reference lets the
    // profile be set without copying the pixels, and the pixels be freed once encoded.
    QString formatImage(QImage image, int formatIndex, const QString &savePath, const QString &saveName);

    // Replaces the encoder (tests inject failures here); it may run on several threads at once.
    void setEncoder(Encoder encoder) { m_encoder = std::move(encoder); }
    // Runs after a photo is encoded and flushed, just before it is put under its name, on
    // the thread that runs saveData.
    void setBeforePlaceHook(std::function<void(const QString &finalPath)> hook) { m_beforePlace = std::move(hook); }

    // The encoding of each format index: "jpg", "jpeg", "bmp", "png", "gif", "tiff".
    static QString encodingForIndex(int formatIndex);
    // Streams the encoded file into device, the temporary file that is named only on success.
    static bool encode(const QImage &image, QIODevice *device, const QString &saveType,
                       const LMEmbeddedMetadata &metadata);
    // "%@%ld %@" of state, n and "in total.".
    static QString stateText(const char *state, qint64 n);

private:
    bool isSelected(qint64 index) const;
    // Encodes image into a temporary file of the folder, with the metadata of the photo at
    // index (none when index < 0); null when nothing could be written.
    std::unique_ptr<LMSafeFileWriter> encodeToTemporary(QImage image, int formatIndex, const QString &savePath,
                                                        qint64 index) const;
    // The photo written the lossless way into a temporary file of the folder, when the
    // options ask for it and the photo allows it; null otherwise.
    std::unique_ptr<LMSafeFileWriter> saveLosslessJpeg(const Photo &photo) const;
    // Gives the written file the photo's name with counter k, or its next free name when
    // that is taken meanwhile; the name given, empty on failure.
    QString place(LMSafeFileWriter &writer, const QString &savePath, qint64 index, int counter);

    QString m_folder;
    LMSaveOptions m_options;
    QList<Photo> m_photos;
    QList<qint64> m_selection;
    LMSaveNaming m_naming;
    Encoder m_encoder;
    std::function<void(const QString &)> m_beforePlace;
    LMOrderedWorkers::Limits m_limits;
    LMOrderedWorkers::Peaks m_peaks;
};
