#include "LMPhotoItemTestPeer.h"
#include "LMComposer.h"
#include "LMImageIO.h"
#include "LMParallelBands.h"
#include "LMPhotoSnapshot.h"
#include "LMTestRegistry.h"
#include "LMComposeFixture.h"

#include <QtConcurrent>
#include <atomic>
#include <thread>

using namespace ComposeFixture;

// Composing on a worker thread from a snapshot while the main thread redraws the canvas.
class TestComposeThreads : public QObject
{
    Q_OBJECT

private:
    // Owns the helper threads while the tests run. With no owner alive, started work runs on the
    // caller's thread, and the first test would no longer cover layers drawn by helpers.
    LMParallelBands::Threads m_threads;
    QTemporaryDir m_dir;

    // Large enough that its watermarks are drawn band by band on helper threads.
    std::shared_ptr<LMImageItemDataItem> decoratedPhoto()
    {
        auto item = LMImageItemDataItem::initWithPathFile(
            writePhoto(m_dir, QStringLiteral("threads.png"), QSize(1600, 1200), Qt::white, true));
        QImage logo(64, 48, QImage::Format_ARGB32_Premultiplied);
        logo.fill(QColor(200, 30, 90, 200));
        // The last text legible: outlined, on a plate, its colour chosen from the photo.
        auto legible = textMark(QRectF(50, 50, 750, 200), QStringLiteral("© 2026"), 75.0, QColor(20, 20, 160));
        LMTextReadability readability;
        readability.outlined = true;
        readability.outlineWidth = 5.0;
        readability.plated = true;
        readability.automaticColor = true;
        legible->setReadability(readability);
        LMPhotoItemTestPeer::setArrWaterObj(*item, {
            textMark(QRectF(100, 500, 1300, 500), QStringLiteral("Worker and canvas\nsame pixels"), 120.0,
                     QColor(255, 255, 255, 230), shadow(QColor(0, 0, 0, 150), QSizeF(12, -12), 14.0), 17.4),
            pictureMark(QRectF(950, 100, 500, 380), logo, 0.5, shadow(QColor(0, 0, 0, 120), QSizeF(-15, 10), 10.0), -25.0),
            legible});
        return item;
    }

private slots:
    void workerGivesTheSamePixelsAsTheMainThread()
    {
        auto item = decoratedPhoto();
        const LMPhotoSnapshot snapshot = item->snapshotForSave();
        const QImage onMain = snapshot.composeForSave();
        QVERIFY(!onMain.isNull());
        const QImage onWorker = QtConcurrent::run([snapshot] { return snapshot.composeForSave(); }).result();
        COMPOSE_COMPARE_PIXELS("worker-vs-main", onWorker, onMain);
        COMPOSE_COMPARE_PIXELS("worker-vs-saveImage", onWorker, item->snapshotForSave().composeForSave());
    }

    // A worker that keeps its core busy draws the layers itself, to the same pixels.
    void layersDrawnByTheComposingThreadGiveTheSamePixels()
    {
        auto item = decoratedPhoto();
        const LMPhotoSnapshot snapshot = item->snapshotForSave();
        const QImage withHelper = snapshot.composeForSave();
        const auto [here, ranOn] = QtConcurrent::run([snapshot] {
            const LMParallelBands::WorkStaysHere drawHere;
            std::thread::id ranOn;
            LMParallelBands::start([&ranOn] { ranOn = std::this_thread::get_id(); })->wait();
            return std::pair{snapshot.composeForSave(), ranOn == std::this_thread::get_id()};
        }).result();
        QVERIFY(ranOn);
        COMPOSE_COMPARE_PIXELS("drawn-here", here, withHelper);
    }

    // A worker that keeps its core busy runs its own pieces, until its run counts a spare
    // core: then a helper takes one.
    void workStaysOnItsThreadUntilACoreIsSpare()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::atomic<int> spare{0};
        const LMParallelBands::WorkStaysHere workHere(spare);
        QVERIFY(!LMParallelBands::sharesWork());
        std::atomic<int> elsewhere{0};
        LMParallelBands::run(8, [&](int) { elsewhere += std::this_thread::get_id() != self; });
        QCOMPARE(elsewhere.load(), 0);
        std::thread::id started;
        LMParallelBands::start([&started] { started = std::this_thread::get_id(); })->wait();
        QCOMPARE(started, self);

        spare = 1;
        QVERIFY(LMParallelBands::sharesWork());
        // The piece the caller takes waits there until the other has run on another thread.
        std::atomic<bool> helped{false};
        LMParallelBands::run(2, [&](int) {
            if (std::this_thread::get_id() != self) {
                helped = true;
                return;
            }
            for (int i = 0; i < 2000 && !helped; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        QVERIFY(helped);

        spare = 0;
        QVERIFY(!LMParallelBands::sharesWork());
    }

    // A save-like loop on a worker while the main thread keeps redrawing and editing.
    void saveLoopRunsWhileTheCanvasRedraws()
    {
        auto item = decoratedPhoto();
        const LMPhotoSnapshot snapshot = item->snapshotForSave();
        const QImage expected = snapshot.composeForSave();
        std::atomic<bool> done{false};
        // snapshot and expected are copied into the worker; done is shared by reference and set
        // only after all six renderings.
        QFuture<int> worker = QtConcurrent::run([snapshot, expected, &done] {
            int same = 0;
            for (int i = 0; i < 6; ++i)
                same += ComposeFixture::samePixels(snapshot.composeForSave(), expected) ? 1 : 0;
            done = true;
            return same;
        });
        int redraws = 0;
        auto *text = static_cast<LMTextWatermarkItem *>(item->arrWaterObj().first().get());
        QImage decoded = LMImageIO::decode(item->pathFile());
        decoded.convertTo(LMComposer::composeFormat(decoded));
        // Redrawing goes on until the worker has finished, and for at least three passes even if
        // it finishes first, so the widths 800, 801 and 802 all occur.
        while (!done || redraws < 3) {
            // The canvas composes at display size from the photo it keeps decoded.
            const QSize display(800 + redraws % 3, 600);
            QImage shown = decoded.scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Captured anew on each pass, so it includes the edits of the pass before. At 800 x
            // 600 both scale factors are 0.5.
            LMComposer::compose(shown, LMPhotoSnapshot::capture(item->pathFile(), item->photoSize(), item->arrWaterObj()),
                                QSizeF(display.width() / 1600.0, display.height() / 1200.0));
            QVERIFY(!shown.isNull());
            // The model keeps changing under the canvas, never under the worker.
            QTextCursor(text->textStorage()).insertText(QStringLiteral("+"));
            text->setPhotoRotDegree(text->photoRotDegree() + 1.0);
            ++redraws;
        }
        // result() waits for the worker; 6 means each of its renderings matched although the item
        // had changed meanwhile.
        QCOMPARE(worker.result(), 6);
        QVERIFY(redraws >= 3);
    }
};

LM_REGISTER_TEST(TestComposeThreads);
#include "thr_compose.moc"
