#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include "LMBatchSave.h"
#include "LMProgressWndController.h"
#include "LMPhotoRun.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

// Cancel on the sheet while the save run is inside a slow encoder: the sheet says it is
// stopping, with its button off, at once, not when the photo in hand is done; that photo
// is still written and no later one is begun.
class TestSaveCancelState : public QObject
{
    Q_OBJECT

private:
    // An encoder that holds the first photo until released.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        void enterAndWait()
        {
            std::unique_lock<std::mutex> held(lock);
            entered = true;
            changed.notify_all();
            changed.wait(held, [this] { return released; });
        }
        bool waitEntered()
        {
            std::unique_lock<std::mutex> held(lock);
            return changed.wait_for(held, std::chrono::milliseconds(LMTestSupport::timeout()), [this] { return entered; });
        }
        void release()
        {
            std::lock_guard<std::mutex> held(lock);
            released = true;
            changed.notify_all();
        }
    };

private slots:
    void stoppingStateBeforeThePhotoInHandEnds()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QMainWindow window;
        window.resize(600, 400);
        window.show();
        LMProgressWndController sheet;

        QList<LMRunPhoto> photos;
        for (int i = 0; i < 3; ++i)
            photos.append({QStringLiteral("/photos/p%1.png").arg(i), [] {
                               QImage image(64, 48, QImage::Format_RGB32);
                               image.fill(Qt::darkRed);
                               return image;
                           }, QSize()});
        LMSaveOptions options;
        options.fileType = QStringLiteral("png");
        auto batch = std::make_shared<LMBatchSave>(folder.path(), options);
        LMPhotoRun run(photos);
        int cancels = 0;
        connect(&sheet, &LMProgressWndController::LMCancelProgress, this, [&] {
            ++cancels;
            run.cancel();
        });
        Gate gate;
        std::atomic<int> encoded = 0;
        // One photo in hand at a time, so the cancel leaves exactly the first one to finish.
        run.setLimits({1, qint64(1) << 30});
        batch->setEncoder([&](const QImage &image, QIODevice *device, const QString &type,
                             const LMEmbeddedMetadata &metadata) {
            if (encoded++ == 0)
                gate.enterAndWait();
            return LMBatchSave::encode(image, device, type, metadata);
        });

        sheet.beginSheetForModalWindow(&window, QStringLiteral("Ready to save photos..."));
        bool ended = false;
        run.start(batch, this, [](const LMPhotoRunEvent &) {}, [&](const LMPhotoRun::Summary &summary) {
            ended = true;
            QVERIFY(summary.cancelled);
        });
        QVERIFY(gate.waitEntered());
        QVERIFY(sheet.cancelButton()->isEnabled());

        QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        // Within the turn of the event loop that handled the click.
        QVERIFY(sheet.isStopping());
        QVERIFY(!sheet.cancelButton()->isEnabled());
        QCOMPARE(sheet.message(), QStringLiteral("Stopping after the photo in hand."));
        QVERIFY(!ended);
        // Progress lines of the photo in hand no longer replace the stopping text.
        sheet.validString(QStringLiteral("p0.png"), QStringLiteral(" successfully saved,3 in total."));
        QCOMPARE(sheet.message(), QStringLiteral("Stopping after the photo in hand."));
        // Further presses post nothing more.
        sheet.cancelProgress();
        QCOMPARE(cancels, 1);

        gate.release();
        // The run ends on this thread's event loop.
        LM_TRY_VERIFY(ended);
        QCOMPARE(encoded.load(), 1);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("p0.png")});

        // The next run starts with the button on again.
        sheet.endSheet();
        sheet.beginSheetForModalWindow(&window, QStringLiteral("Ready to save photos..."));
        QVERIFY(!sheet.isStopping());
        QVERIFY(sheet.cancelButton()->isEnabled());
        QCOMPARE(sheet.message(), QStringLiteral("Ready to save photos..."));
        sheet.endSheet();
    }
};

LM_REGISTER_TEST(TestSaveCancelState);
#include "thr_savecancel.moc"
