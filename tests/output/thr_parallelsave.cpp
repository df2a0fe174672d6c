#include "LMPhotoItemTestPeer.h"
#include "LMBatchSaveFixture.h"
#include "LMImageItemDataItem.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoSnapshot.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace LMBatchSaveFixture;

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Encoders that meet: each waits until `expected` of them are inside at once (or the
// patience runs out), so a test sees how many photos the run really keeps in hand.
class Meeting
{
public:
    // Returns whether the others came; records the most inside at once.
    bool meet(int expected)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_inside;
        m_most = std::max(m_most, m_inside);
        m_changed.notify_all();
        const bool met = m_changed.wait_for(lock, kPatience, [&] { return m_most >= expected; });
        --m_inside;
        return met;
    }
    // Waits until condition holds, or the patience runs out.
    bool waitFor(const std::function<bool()> &condition)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, condition);
    }
    void note(const std::function<void()> &change)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        change();
        m_changed.notify_all();
    }
    int most()
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_most;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inside = 0;
    int m_most = 0;
};

// The photo number a fixture photo carries in its red channel.
int photoNumber(const QImage &image)
{
    return image.pixelColor(0, 0).red() / 10;
}

QStringList numberedPhotos(PhotoFolder &folder, int count, QSize size = QSize(48, 32))
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << folder.addPhoto(QStringLiteral("p%1.png").arg(i), size, QColor(10 * i, 80, 120));
    return paths;
}

QList<QVariantList> serialLines(const QStringList &paths, const QList<qint64> &failed = {})
{
    QList<QVariantList> lines;
    const int n = int(paths.size());
    for (int i = 0; i < n; ++i) {
        const QString name = QFileInfo(paths[i]).fileName();
        const QString state = failed.contains(i) ? " could not be saved," : " successfully saved,";
        lines << QVariantList{"LMBeginUpload", name, QStringLiteral(" being saved,%1 in total.").arg(n)};
        lines << QVariantList{"LMProcessUpload", name, state + QStringLiteral("%1 in total.").arg(n),
                              100.0 / n * (i + 1)};
    }
    return lines;
}

// A photo-like picture: smooth gradients with grain, different for each seed.
QString writeTexturedPhoto(const QTemporaryDir &dir, int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(24));
            line[x] = qRgb((x * 255 / size.width() + seed * 40 + grain) % 256, (y * 255 / size.height() + grain) % 256,
                           (x + y + seed * 17) % 256);
        }
    }
    const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(seed));
    if (!image.save(path, "jpeg", 90))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Different photos of one size with the same shadowed text and translucent picture, as a
// batch carries them (so their layers are shared between the workers).
QList<LMRunPhoto> decoratedPhotos(const QTemporaryDir &dir, int count)
{
    QImage logo(90, 60, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(200, 30, 90, 200));
    QList<LMRunPhoto> photos;
    for (int i = 0; i < count; ++i) {
        auto item = LMImageItemDataItem::initWithPathFile(writeTexturedPhoto(dir, i, QSize(900, 640)));
        auto text = std::make_shared<LMTextWatermarkItem>();
        QTextCharFormat format;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(60);
        format.setFont(font);
        format.setForeground(QColor(255, 255, 255, 220));
        QTextCursor(text->textStorage()).insertText(QStringLiteral("© Lumora"), format);
        text->setWaterInPhotoRect(QRectF(60, 80, 700, 120));
        text->setPhotoRotDegree(12.0);
        text->photoShadow().blurRadius = 9;
        text->photoShadow().offset = QSizeF(6, -6);
        auto picture = std::make_shared<LMImageWatermarkItem>();
        picture->setImage(logo);
        picture->setWaterInPhotoRect(QRectF(600, 400, 180, 120));
        picture->setTransparency(0.3);
        LMPhotoItemTestPeer::setArrWaterObj(*item, {text, picture});
        photos.append(LMRunPhoto::fromSnapshot(item->snapshotForSave()));
    }
    return photos;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Several photos in hand at once: what the user sees stays that of one photo after another.
class TestParallelSave : public QObject
{
    Q_OBJECT

private slots:
    void aSlowFirstPhotoStillReportsInPhotoOrder()
    {
        PhotoFolder folder;
        const QStringList paths = numberedPhotos(folder, 4);
        SaveRun save(folder.target.path(), options(false, "S", "png"), photosFor(paths), {});
        save.run.setLimits({4, qint64(1) << 30});
        Meeting meeting;
        int othersEncoded = 0;
        bool othersCameFirst = false;
        save.save.setEncoder([&](const QImage &image, QIODevice *device, const QString &type,
                                 const LMEmbeddedMetadata &metadata) {
            if (photoNumber(image) == 1)
                othersCameFirst = meeting.waitFor([&] { return othersEncoded == 3; });
            const bool ok = LMBatchSave::encode(image, device, type, metadata);
            if (photoNumber(image) != 1)
                meeting.note([&] { ++othersEncoded; });
            return ok;
        });
        const QList<QVariantList> lines = save.collect();

        QVERIFY(othersCameFirst);
        QCOMPARE(lines, serialLines(paths));
        QCOMPARE(fileNames(save.summary.outputs), (QStringList{"S1.png", "S2.png", "S3.png", "S4.png"}));
    }

    void cancelFinishesEveryPhotoInHand()
    {
        PhotoFolder folder;
        const QStringList paths = numberedPhotos(folder, 7);
        SaveRun save(folder.target.path(), options(false, "C", "png"), photosFor(paths), {});
        save.run.setLimits({3, qint64(1) << 30});
        Meeting meeting;
        // Cancel comes while three photos are being encoded.
        save.save.setEncoder([&](const QImage &image, QIODevice *device, const QString &type,
                                 const LMEmbeddedMetadata &metadata) {
            if (meeting.meet(3))
                save.run.cancel();
            return LMBatchSave::encode(image, device, type, metadata);
        });
        const QList<QVariantList> lines = save.collect();

        QCOMPARE(meeting.most(), 3);
        QVERIFY(save.summary.cancelled);
        QCOMPARE(fileNames(save.summary.outputs), (QStringList{"C1.png", "C2.png", "C3.png"}));
        QCOMPARE(folder.targetEntries(), (QStringList{"C1.png", "C2.png", "C3.png"}));
        QCOMPARE(lines, serialLines(paths).mid(0, 6));
    }

    void aFailedPhotoAmongOthersInHand()
    {
        PhotoFolder folder;
        const QStringList paths = numberedPhotos(folder, 5);
        SaveRun save(folder.target.path(), options(true, "", "png"), photosFor(paths), {});
        save.run.setLimits({5, qint64(1) << 30});
        Meeting meeting;
        save.save.setEncoder([&](const QImage &image, QIODevice *device, const QString &type,
                                 const LMEmbeddedMetadata &metadata) {
            meeting.meet(5);
            if (photoNumber(image) == 3) {
                device->write(QByteArray(1000, 'x'));
                return false;
            }
            return LMBatchSave::encode(image, device, type, metadata);
        });
        const QList<QVariantList> lines = save.collect();

        QCOMPARE(meeting.most(), 5);
        QCOMPARE(lines, serialLines(paths, {2}));
        QCOMPARE(save.summary.failedNames, QStringList{"p3.png"});
        QCOMPARE(folder.targetEntries(), (QStringList{"p1.png", "p2.png", "p4.png", "p5.png"}));
    }

    // Names are given in photo order as the files are placed, against what is there then.
    void aNameTakenWhileOthersAreInHand()
    {
        PhotoFolder folder;
        const QStringList paths = numberedPhotos(folder, 4);
        SaveRun save(folder.target.path(), options(false, "T", "png"), photosFor(paths), {});
        save.run.setLimits({4, qint64(1) << 30});
        Meeting meeting;
        save.save.setEncoder([&](const QImage &image, QIODevice *device, const QString &type,
                                 const LMEmbeddedMetadata &metadata) {
            meeting.meet(4);
            return LMBatchSave::encode(image, device, type, metadata);
        });
        save.save.setBeforePlaceHook([&](const QString &finalPath) {
            // Taken by someone else once the first photo is placed: the third moves on.
            if (QFileInfo(finalPath).fileName() == "T2.png")
                folder.occupy("T3.png");
        });
        save.collect();

        QCOMPARE(meeting.most(), 4);
        QCOMPARE(fileNames(save.summary.outputs), (QStringList{"T1.png", "T2.png", "T_1.png", "T4.png"}));
        QCOMPARE(contents(folder.target.filePath("T3.png")), QByteArray("occupied"));
    }

    void photosInHandFitTheMemoryBudget_data()
    {
        QTest::addColumn<double>("budgetInPhotos");
        QTest::addColumn<int>("inHand");
        QTest::newRow("less than one photo: still one") << 0.4 << 1;
        QTest::newRow("one photo") << 1.0 << 1;
        QTest::newRow("two and a half photos") << 2.5 << 2;
        QTest::newRow("plenty: one a worker") << 100.0 << 4;
    }

    void photosInHandFitTheMemoryBudget()
    {
        QFETCH(double, budgetInPhotos);
        QFETCH(int, inHand);
        PhotoFolder folder;
        const QSize size(64, 48);
        const QStringList paths = numberedPhotos(folder, 8, size);
        QList<LMRunPhoto> photos = photosFor(paths);
        for (LMRunPhoto &photo : photos)
            photo.pixelSize = size;
        SaveRun save(folder.target.path(), options(true, "", "png"), photos, {});
        const qint64 onePhoto = LMPhotoRun::bytesInHand(size);
        save.run.setLimits({4, qint64(budgetInPhotos * double(onePhoto))});
        Meeting meeting;
        bool metEveryTime = true;
        save.save.setEncoder([&](const QImage &image, QIODevice *device, const QString &type,
                                 const LMEmbeddedMetadata &metadata) {
            // The first photos wait for as many as the budget admits; more would show in the peak.
            if (photoNumber(image) <= inHand && !meeting.meet(inHand))
                metEveryTime = false;
            return LMBatchSave::encode(image, device, type, metadata);
        });
        save.collect();

        QVERIFY(metEveryTime);
        QCOMPARE(save.run.peaks().itemsInHand, inHand);
        QVERIFY(save.run.peaks().bytesInHand <= std::max(onePhoto, qint64(budgetInPhotos * double(onePhoto))));
        QCOMPARE(save.summary.outputs.size(), 8);
    }

    void filesEqualThoseOfOneWorker_data()
    {
        QTest::addColumn<bool>("keepJpegQuality");
        QTest::newRow("lossless outside the watermarks") << true;
        QTest::newRow("whole decode and encode") << false;
    }

    void filesEqualThoseOfOneWorker()
    {
        QFETCH(bool, keepJpegQuality);
        QTemporaryDir sources;
        const QList<LMRunPhoto> photos = decoratedPhotos(sources, 6);
        QByteArrayList written[2];
        const int workers[2] = {1, 6};
        for (int round = 0; round < 2; ++round) {
            QTemporaryDir target;
            LMSaveOptions jpeg = options(true, "", "jpg");
            jpeg.keepJpegQuality = keepJpegQuality;
            SaveRun save(target.path(), jpeg, photos, {});
            save.run.setLimits({workers[round], qint64(1) << 32});
            save.collect();
            QCOMPARE(save.summary.outputs.size(), 6);
            for (const QString &path : save.summary.outputs)
                written[round] << contents(path);
        }
        for (int i = 0; i < 6; ++i) {
            QVERIFY(written[0][i].size() > 1000);
            QVERIFY2(written[0][i] == written[1][i], qPrintable(QStringLiteral("photo %1 differs").arg(i)));
        }
    }
};

LM_REGISTER_TEST(TestParallelSave);
#include "thr_parallelsave.moc"
