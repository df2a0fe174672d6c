#include "LMFrameBufferPool.h"
#include "LMImageIO.h"
#include "LMJpegCodec.h"
#include "LMTestRegistry.h"

#include <QBuffer>
#include <QTest>
#include <thread>

// Decoded frames reuse the memory of those released before, only while a run lives.
class TestFrameBufferPool : public QObject
{
    Q_OBJECT

private slots:
    void aReleasedFrameIsTakenAgain()
    {
        const LMFrameBufferPool::Reuse reuse;
        const uchar *first = nullptr;
        {
            QImage frame = LMFrameBufferPool::image(QSize(300, 200), QImage::Format_RGB32);
            QCOMPARE(frame.size(), QSize(300, 200));
            QCOMPARE(frame.format(), QImage::Format_RGB32);
            frame.fill(Qt::red);
            first = frame.constBits();
            // A copy that changes detaches; the frame itself stays in its block.
            QImage changed = frame;
            changed.setPixel(0, 0, qRgb(1, 2, 3));
            QCOMPARE(frame.pixel(0, 0), qRgb(255, 0, 0));
            QCOMPARE(frame.constBits(), first);
        }
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 1);
        {
            const QImage again = LMFrameBufferPool::image(QSize(300, 200), QImage::Format_RGB32);
            QCOMPARE(again.constBits(), first);
            QCOMPARE(LMFrameBufferPool::keptBlocks(), 0);
        }
        // Decodes of parts of photos keep out of the pool.
        {
            const LMFrameBufferPool::Bypass part;
            const QImage region = LMFrameBufferPool::image(QSize(300, 200), QImage::Format_RGB32);
            QVERIFY(region.constBits() != first);
        }
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 1);
        // Another size makes room rather than keeping both.
        { const QImage other = LMFrameBufferPool::image(QSize(300, 200), QImage::Format_RGB32); }
        { const QImage grey = LMFrameBufferPool::image(QSize(64, 64), QImage::Format_Grayscale8); }
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 1);
    }

    void framesReleasedOnOtherThreadsAndAfterTheRun()
    {
        QImage survivor;
        {
            const LMFrameBufferPool::Reuse reuse;
            QImage frame = LMFrameBufferPool::image(QSize(128, 96), QImage::Format_RGB32);
            std::thread([frame = std::move(frame)]() mutable { frame = QImage(); }).join();
            QCOMPARE(LMFrameBufferPool::keptBlocks(), 1);
            survivor = LMFrameBufferPool::image(QSize(16, 16), QImage::Format_RGB32);
            survivor.fill(Qt::blue);
        }
        // The run is over: nothing is kept, and a frame still alive is freed when released.
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 0);
        QCOMPARE(survivor.pixel(5, 5), qRgb(0, 0, 255));
        survivor = QImage();
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 0);
        // Without a run, frames are plain images.
        { const QImage plain = LMFrameBufferPool::image(QSize(16, 16), QImage::Format_RGB32); }
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 0);
    }

    void decodesDuringARunGiveTheSamePixels()
    {
        QImage picture(97, 61, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) % 256));
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        QVERIFY(LMImageIO::write(picture, &file, QStringLiteral("jpg")));
        const auto decode = [&] {
            QBuffer in;
            in.setData(file.data());
            in.open(QIODevice::ReadOnly);
            return LMJpegCodec::decode(&in);
        };
        const QImage outside = decode();
        const LMFrameBufferPool::Reuse reuse;
        { const QImage first = decode(); QVERIFY(first == outside); }
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 1);
        const QImage second = decode();
        QVERIFY(second == outside);
        QCOMPARE(LMFrameBufferPool::keptBlocks(), 0);
    }
};

LM_REGISTER_TEST(TestFrameBufferPool);
#include "tst_framebufferpool.moc"
