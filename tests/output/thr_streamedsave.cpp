#include "LMBatchSave.h"
#include "LMComposeFixture.h"
#include "LMFrameBufferPool.h"
#include "LMParallelBands.h"
#include "LMJpegFixture.h"
#include "LMPhotoItemTestPeer.h"
#include "LMPhotoRun.h"
#include "LMStreamedJpegSave.h"
#include "LMTestRegistry.h"

#include <QDir>
#include <QTest>
#include <QThread>

using namespace ComposeFixture;
using namespace JpegFixture;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Different photos of one size carrying the same shadowed text and turned picture, as a
// batch does, so the workers share the layers too.
QList<LMRunPhoto> batchOf(const QTemporaryDir &dir, int count, const QSize &size)
{
    QList<LMRunPhoto> photos;
    for (int i = 0; i < count; ++i) {
        QImage picture = photoLike(size);
        picture.fill(QColor(20 * i, 120, 200 - 20 * i));
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile file(path);
        const QByteArray jpeg = makeJpeg(i % 2 ? photoLike(size) : picture, i % 3 ? s420() : s444());
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        auto item = LMImageItemDataItem::initWithPathFile(path);
        LMPhotoItemTestPeer::setArrWaterObj(
            *item, {textMark(QRectF(40, 200, 520, 110), QStringLiteral("© Lumora"), 70.0, QColor(255, 255, 255, 210),
                             shadow(QColor(0, 0, 0, 130), QSizeF(6, -6), 6.0), 12.0),
                    pictureMark(QRectF(420, 40, 160, 90), solidPicture(QSize(40, 20), QColor(200, 30, 90, 180)), 0.7,
                                noShadow(), -25.0)});
        photos.append(LMRunPhoto::fromSnapshot(item->snapshotForSave()));
    }
    return photos;
}

LMPhotoRun::Summary saveAll(const QList<LMRunPhoto> &photos, const QString &folder, int workers)
{
    LMSaveOptions options;
    options.keepJpegQuality = false;
    LMBatchSave save(folder, options);
    LMPhotoRun run(photos);
    run.setLimits({workers, qint64(1) << 30});
    return run.run(save, [](const LMPhotoRunEvent &) {});
}

} // namespace

// Photos streamed band by band on several workers at once: each file is the one the whole
// frame gives, and the photos in flight hold bands only.
class TestStreamedSave : public QObject
{
    Q_OBJECT

private slots:
    void streamedOnFourWorkersLikeWholeFramesOneByOne()
    {
        QTemporaryDir sources, streamedFolder, wholeFolder;
        const QSize size(640, 480);
        const QList<LMRunPhoto> photos = batchOf(sources, 8, size);
        QList<LMRunPhoto> whole = photos;
        for (LMRunPhoto &photo : whole)
            photo.snapshot = nullptr;

        const LMPhotoRun::Summary frames = saveAll(whole, wholeFolder.path(), 1);
        const qint64 frameBytes = qint64(size.width()) * size.height() * 4;
        QVERIFY(LMFrameBufferPool::peakBytesInUse() >= frameBytes);
        const LMPhotoRun::Summary streamed = saveAll(photos, streamedFolder.path(), 4);
        const qint64 band = qint64(size.width()) * 4 * LMStreamedJpegSave::bandRows(size);
        QVERIFY2(LMFrameBufferPool::peakBytesInUse() <= 4 * band,
                 qPrintable(QString::number(LMFrameBufferPool::peakBytesInUse())));

        QCOMPARE(streamed.succeeded, 8);
        QCOMPARE(frames.succeeded, 8);
        for (int i = 0; i < 8; ++i) {
            const QString name = QFileInfo(streamed.outputs.at(i)).fileName();
            QCOMPARE(name, QFileInfo(frames.outputs.at(i)).fileName());
            QVERIFY2(contents(streamed.outputs.at(i)) == contents(frames.outputs.at(i)), qPrintable(name));
        }
    }

    // A worker on every core, with the helper threads the application keeps: the workers do
    // their own pieces until some have run out of photos, then the last photos share theirs.
    // Every file is still the whole frame's.
    void theLastPhotosOfAFullRunShareTheirPiecesWithHelpers()
    {
        const LMParallelBands::Threads helpers;
        QTemporaryDir sources, streamedFolder, wholeFolder;
        const int workers = std::max(2, QThread::idealThreadCount());
        const int count = workers + 3;
        const QSize size(480, 360);
        const QList<LMRunPhoto> photos = batchOf(sources, count, size);
        QList<LMRunPhoto> whole = photos;
        for (LMRunPhoto &photo : whole)
            photo.snapshot = nullptr;

        const LMPhotoRun::Summary frames = saveAll(whole, wholeFolder.path(), 1);
        const LMPhotoRun::Summary streamed = saveAll(photos, streamedFolder.path(), workers);
        QCOMPARE(frames.succeeded, count);
        QCOMPARE(streamed.succeeded, count);
        const qint64 band = qint64(size.width()) * 4 * LMStreamedJpegSave::bandRows(size);
        QVERIFY2(LMFrameBufferPool::peakBytesInUse() <= workers * band,
                 qPrintable(QString::number(LMFrameBufferPool::peakBytesInUse())));
        for (int i = 0; i < count; ++i)
            QVERIFY2(contents(streamed.outputs.at(i)) == contents(frames.outputs.at(i)), qPrintable(streamed.outputs.at(i)));
    }
};

LM_REGISTER_TEST(TestStreamedSave);
#include "thr_streamedsave.moc"
