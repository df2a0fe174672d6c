#include "LMDisplayPhotoCache.h"
#include "LMTestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <unistd.h>

namespace {

const QSize kPhoto(4000, 3000);
const QSize kFirstDisplay(800, 600);
const QSize kSecondDisplay(3900, 2925);

bool writePhoto(const QString &path, const QColor &colour)
{
    QImage image(kPhoto, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

// On disk already: a file system that flushes a file renamed over another then has nothing
// to write.
bool sync(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

QColor shownColour(LMDisplayPhotoCache &cache, const QString &path, const QSize &size)
{
    cache.lookup(path, size);
    cache.waitForIdle();
    const LMDisplayPhotoCache::Lookup found = cache.lookup(path, size);
    return found.ready && !found.photo.image.isNull() ? found.photo.image.pixelColor(10, 10) : QColor();
}

} // namespace

// The file of the shown photo replaced while the cache resamples its kept decode to a new
// display size: once the file has been checked, the new pixels are shown, never the old.
class TestDisplayReplaceThreads : public QObject
{
    Q_OBJECT

private slots:
    void aFileReplacedDuringAResizeIsDecodedAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.bmp"));
        const QString replacement = dir.filePath(QStringLiteral("replacement.bmp"));
        const QColor before(200, 30, 30);
        const QColor after(30, 30, 200);
        QVERIFY(writePhoto(path, before));

        // How long a resize of the kept decode takes here, so the file can be replaced in
        // the middle of one.
        qint64 resizeMs = 0;
        {
            LMDisplayPhotoCache cache;
            QCOMPARE(shownColour(cache, path, kFirstDisplay), before);
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(shownColour(cache, path, kSecondDisplay), before);
            resizeMs = timer.elapsed();
        }

        constexpr int kRounds = 6;
        int stale = 0;
        for (int round = 0; round < kRounds; ++round) {
            QVERIFY(writePhoto(path, before));
            QVERIFY(writePhoto(replacement, after));
            QVERIFY(sync(replacement));
            LMDisplayPhotoCache cache;
            QCOMPARE(shownColour(cache, path, kFirstDisplay), before);

            // A second name keeps the old file's pages, so that replacing it takes no time.
            const QString kept = dir.filePath(QStringLiteral("kept%1.bmp").arg(round));
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0);

            QVERIFY(!cache.lookup(path, kSecondDisplay).ready);
            QThread::usleep(std::max<qint64>(500, resizeMs * 1000 / 4));
            QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0);
            QVERIFY(cache.checkFile(path));
            // The canvas asks again once the check says the file changed.
            if (shownColour(cache, path, kSecondDisplay) != after)
                ++stale;
            QVERIFY(QFile::remove(kept));
        }
        QVERIFY2(stale == 0, qPrintable(QStringLiteral("the old pixels stayed in %1 of %2 rounds").arg(stale).arg(kRounds)));
    }
};

LM_REGISTER_TEST(TestDisplayReplaceThreads);
#include "thr_displayreplace.moc"
