#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include "LMBatchSave.h"
#include "LMPhotoRun.h"
#include "LMProgressWndController.h"

#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

// Cancel during a save on several workers: the photo next to be placed is written, the
// later photos in hand are dropped without being encoded or with their temporary files
// removed, and the bar moves while photos are still in hand.
class TestCancelAbandons : public QObject
{
    Q_OBJECT

    // Holds whoever enters until released; counts them.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        int entered = 0;
        bool released = false;
        void enterAndWait()
        {
            std::unique_lock<std::mutex> held(lock);
            ++entered;
            changed.notify_all();
            changed.wait(held, [this] { return released; });
        }
        bool waitEntered(int count)
        {
            std::unique_lock<std::mutex> held(lock);
            return changed.wait_for(held, std::chrono::milliseconds(LMTestSupport::timeout()),
                                    [&] { return entered >= count; });
        }
        void release()
        {
            std::lock_guard<std::mutex> held(lock);
            released = true;
            changed.notify_all();
        }
    };

    static QImage plain(const QColor &color)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

private slots:
    void photosInHandAfterTheNextAreDropped()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Gate firstEncode;   // photo 0, the next to be placed when cancel comes
        Gate laterComposes; // photos 2 and 3, still composing
        std::atomic<int> encoded = 0;
        std::atomic<int> encodedOthers = 0;

        QList<LMRunPhoto> photos;
        for (int i = 0; i < 8; ++i)
            photos.append({QStringLiteral("/photos/p%1.png").arg(i), [i, &laterComposes] {
                               if (i == 2 || i == 3)
                                   laterComposes.enterAndWait();
                               return plain(i == 0 ? QColor(Qt::red) : QColor(Qt::darkGreen));
                           }, QSize(64, 48)});
        LMSaveOptions options;
        options.fileType = QStringLiteral("png");
        auto save = std::make_shared<LMBatchSave>(folder.path(), options);
        save->setEncoder([&](const QImage &image, QIODevice *device, const QString &type, const LMEmbeddedMetadata &m) {
            ++encoded;
            if (image.pixelColor(0, 0) == QColor(Qt::red))
                firstEncode.enterAndWait();
            else
                ++encodedOthers;
            return LMBatchSave::encode(image, device, type, m);
        });

        LMPhotoRun run(photos);
        run.setLimits({4, qint64(1) << 30});
        QList<LMPhotoRunEvent> events;
        std::optional<LMPhotoRun::Summary> summary;
        run.start(save, this, [&](const LMPhotoRunEvent &event) { events << event; },
                  [&](const LMPhotoRun::Summary &s) { summary = s; });
        QVERIFY(firstEncode.waitEntered(1));
        QVERIFY(laterComposes.waitEntered(2));
        // Photos 1, 4, 5 and 6 are encoded into temporary files while photo 0 is still in
        // hand; photo 7 waits, more than twice the workers past it.
        LM_TRY_COMPARE(encodedOthers.load(), 4);
        // The bar has moved for photo 1 before any photo was placed.
        LM_TRY_VERIFY(std::any_of(events.begin(), events.end(), [](const LMPhotoRunEvent &e) {
            return e.phase == LMPhotoRunEvent::Phase::Progress && e.percentDone > 0.0;
        }));
        QVERIFY(std::none_of(events.begin(), events.end(),
                             [](const LMPhotoRunEvent &e) { return e.phase == LMPhotoRunEvent::Phase::Process; }));

        run.cancel();
        laterComposes.release();
        firstEncode.release();
        LM_TRY_VERIFY(summary.has_value());

        QVERIFY(summary->cancelled);
        QCOMPARE(summary->taken, 1);
        QCOMPARE(summary->succeeded, 1);
        // Photos 2 and 3 were composed but never encoded; the temporary files of the
        // others are gone; photo 7 never started.
        QCOMPARE(encoded.load(), 5);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p0.png")});
        QCOMPARE(std::count_if(events.begin(), events.end(),
                               [](const LMPhotoRunEvent &e) { return e.phase == LMPhotoRunEvent::Phase::Begin; }),
                 1);
    }

    void escapeCancelsTheSheet()
    {
        QMainWindow window;
        window.resize(600, 400);
        window.show();
        LMProgressWndController sheet;
        int cancels = 0;
        connect(&sheet, &LMProgressWndController::LMCancelProgress, this, [&] { ++cancels; });
        sheet.beginSheetForModalWindow(&window, QStringLiteral("Ready to save photos..."));
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(cancels, 1);
        QVERIFY(sheet.isStopping());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.message(), QStringLiteral("Stopping after the photo in hand."));
        // A second Escape posts nothing more; the sheet still waits for the run's end.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(cancels, 1);
        sheet.endSheet();
        QVERIFY(!sheet.isVisible());
    }
};

LM_REGISTER_TEST(TestCancelAbandons);
#include "thr_cancelabandons.moc"
