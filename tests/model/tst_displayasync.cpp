#include "LMDisplayPhotoCache.h"
#include "LMTestRegistry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize kDisplay(400, 300);

QString writePhoto(const QTemporaryDir &dir, const QString &name, const QSize &size, const QColor &colour,
                   const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

LMDisplayPhotoCache::Lookup lookupWhenDone(LMDisplayPhotoCache &cache, const QString &path, const QSize &size)
{
    cache.lookup(path, size);
    cache.waitForIdle();
    return cache.lookup(path, size);
}

} // namespace

// The display cache answers at once and decodes on its own worker.
class TestDisplayAsync : public QObject
{
    Q_OBJECT

private slots:
    void lookupAsksAndAnswersOnceDecoded()
    {
        const QString path = writePhoto(m_dir, QStringLiteral("a.png"), QSize(600, 450), QColor(10, 200, 30));
        LMDisplayPhotoCache cache;
        QSignalSpy ready(&cache, &LMDisplayPhotoCache::photoReady);
        QVERIFY(!cache.lookup(path, kDisplay).ready);
        cache.waitForIdle();
        // Too small for a reduced decode to stand in first.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().first().toString(), path);

        const LMDisplayPhotoCache::Lookup found = cache.lookup(path, kDisplay);
        QVERIFY(found.ready);
        QCOMPARE(found.photo.image.size(), kDisplay);
        QCOMPARE(found.photo.fullSize, QSize(600, 450));
        QCOMPARE(found.photo.image.pixelColor(200, 150), QColor(10, 200, 30));

        // Another size is made on the worker too; the kept reduction stands in meanwhile.
        const LMDisplayPhotoCache::Lookup resized = cache.lookup(path, QSize(200, 150));
        QVERIFY(!resized.ready);
        QCOMPARE(resized.photo.image.size(), kDisplay);
        QCOMPARE(lookupWhenDone(cache, path, QSize(200, 150)).photo.image.size(), QSize(200, 150));

        // Sizes with no pixels, or too many, are answered at once with nothing.
        for (const QSize &unusable : {QSize(0, 10), QSize(10, 0), QSize(100'000, 100'000)}) {
            const LMDisplayPhotoCache::Lookup none = cache.lookup(path, unusable);
            QVERIFY(none.ready);
            QVERIFY(none.photo.image.isNull());
        }
    }

    void changedAndUndecodableFiles()
    {
        LMDisplayPhotoCache cache;
        const QString path = writePhoto(m_dir, QStringLiteral("b.png"), QSize(800, 600), QColor(10, 200, 30));
        QVERIFY(lookupWhenDone(cache, path, kDisplay).ready);
        QVERIFY(!cache.checkFile(path));
        QVERIFY(!writePhoto(m_dir, QStringLiteral("b.png"), QSize(600, 800), QColor(200, 10, 30)).isEmpty());
        // Lookups read nothing from disk: the change is seen only when the file is checked.
        QVERIFY(cache.lookup(path, kDisplay).ready);
        QVERIFY(!cache.checkFile(m_dir.filePath(QStringLiteral("not-kept.png"))));
        QVERIFY(cache.checkFile(path));
        const LMDisplayPhotoCache::Lookup meanwhile = cache.lookup(path, kDisplay);
        QVERIFY(!meanwhile.ready);
        // The old photo stands in until the new one is decoded.
        QCOMPARE(meanwhile.photo.image.pixelColor(200, 150), QColor(10, 200, 30));
        const LMDisplayPhotoCache::Lookup changed = lookupWhenDone(cache, path, kDisplay);
        QVERIFY(changed.ready);
        QCOMPARE(changed.photo.fullSize, QSize(600, 800));
        QCOMPARE(changed.photo.image.pixelColor(200, 150), QColor(200, 10, 30));

        const QString broken = m_dir.filePath(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no pixels here");
        file.close();
        const LMDisplayPhotoCache::Lookup failed = lookupWhenDone(cache, broken, kDisplay);
        QVERIFY(failed.ready);
        QVERIFY(failed.photo.image.isNull());
    }

    void quickSwitchingDecodesOnlyTheLatest()
    {
        const QString first = writePhoto(m_dir, QStringLiteral("p0.jpg"), QSize(4000, 3000), Qt::gray, "JPEG");
        QVERIFY(!first.isEmpty());
        QStringList paths{first};
        for (int i = 1; i < 4; ++i) {
            paths.append(m_dir.filePath(QStringLiteral("p%1.jpg").arg(i)));
            QVERIFY(QFile::copy(first, paths.last()));
        }
        LMDisplayPhotoCache cache;
        QSignalSpy ready(&cache, &LMDisplayPhotoCache::photoReady);
        for (const QString &path : paths)
            QVERIFY(!cache.lookup(path, kDisplay).ready);
        cache.waitForIdle();
        QCoreApplication::processEvents();

        QStringList reported;
        for (const QList<QVariant> &arguments : ready)
            reported.append(arguments.first().toString());
        QVERIFY2(!reported.contains(paths.at(1)) && !reported.contains(paths.at(2)), qPrintable(reported.join(' ')));
        QCOMPARE(reported.last(), paths.last());
        QCOMPARE(cache.keptPath(), paths.last());
    }

private:
    QTemporaryDir m_dir;
};

LM_REGISTER_TEST(TestDisplayAsync);
#include "tst_displayasync.moc"
