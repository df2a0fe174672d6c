#include "LMCodecModule.h"
#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "tst_imageio_encoders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

// The codecs module is mapped by the first photo that needs it, not by JPEGs, and that
// first use may come on several threads at once.
class TestCodecModuleThreads : public QObject
{
    Q_OBJECT

    static bool mapped(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

private slots:
    void firstUseOnManyThreadsAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(30, 140, 200));
        const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(photo.save(jpeg));
        // Written through the formats' libraries (no process is started under the thread
        // sanitizer), so this process has not loaded the module.
        const QStringList photos{dir.filePath(QStringLiteral("photo.heic")), dir.filePath(QStringLiteral("photo.jxl")),
                                 dir.filePath(QStringLiteral("photo.dng"))};
        const auto save = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(save(photos[0], LMImageTools::heifFile(photo, {})));
        QVERIFY(save(photos[1], LMImageTools::jxlFile(photo, {}, false)));
        QVERIFY(LMImageTools::writeDng(photos[2], photo, 1));

        QCOMPARE(LMImageIO::decode(jpeg).size(), photo.size());
        // Two of the module's libraries this test does not link itself.
        QVERIFY(!mapped("lumora-codecs.so"));
        QVERIFY(!mapped("libavif.so"));
        QVERIFY(!mapped("libraw_r.so"));

        constexpr int kRounds = 3;
        std::atomic<int> ready = 0;
        std::atomic<int> decoded = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        const int count = int(photos.size()) * kRounds;
        for (int i = 0; i < count; ++i) {
            const QString path = photos[i % photos.size()];
            threads.emplace_back(QThread::create([&, path] {
                ++ready;
                while (ready < count)
                    QThread::yieldCurrentThread();
                if (LMImageIO::decode(path).size() == QSize(64, 48))
                    ++decoded;
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            QVERIFY(thread->wait(QDeadlineTimer(60'000)));
        QCOMPARE(decoded.load(), count);
        QVERIFY(LMCodecModule::codecs());
        QVERIFY(mapped("lumora-codecs.so") && mapped("libavif.so") && mapped("libraw_r.so"));
    }
};

LM_REGISTER_TEST(TestCodecModuleThreads);
#include "thr_codecmodule.moc"
