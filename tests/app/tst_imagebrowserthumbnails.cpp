#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "tst_imagebrowserfixture.h"

#include <QFile>
#include <QScrollBar>
#include <QTest>

namespace {

using State = LMImageBrowserModel::ThumbnailState;

State stateOf(const BrowserFixture &f, int row)
{
    return f.model()->thumbnailState(row);
}

QColor middleColour(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The photos are stored as JPEG and scaled down, so colours come back slightly changed. Each
// channel may differ by at most 11: a blue of 244 still matches 255, 243 does not.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

// Thumbnails: made off the window's thread for the photos in view, from the item's file,
// under a fresh identity, and made again after every reload.
class TestImageBrowserThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void thumbnailsArriveFromTheFile()
    {
        BrowserFixture f(3);
        LM_TRY_COMPARE(stateOf(f, 2), LMImageBrowserModel::ThumbnailReady);
        for (int row = 0; row < 3; ++row) {
            LM_TRY_COMPARE(stateOf(f, row), LMImageBrowserModel::ThumbnailReady);
            const QPixmap thumbnail = f.model()->thumbnail(row);
            QCOMPARE(thumbnail.size(), QSize(300, 200).scaled(LMImageBrowserModel::kThumbnailBound, Qt::KeepAspectRatio));
            // Repeats the hue formula of the fixture, so row 2 must show hue 94. A thumbnail
            // delivered to the wrong row would fail here.
            QVERIFY(near(middleColour(thumbnail), QColor::fromHsv((row * 47) % 360, 200, 220)));
            QCOMPARE(f.host.items[row]->uidCalls, 1);
            // The fake item raises its counter on every imageUID() call, so "_1" means the role
            // answers with the identity already handed out instead of asking for another.
            QCOMPARE(f.model()->index(row).data(LMImageBrowserModel::ImageUIDRole).toString(),
                     f.host.items[row]->imageRepresentation() + QStringLiteral("_1"));
        }
    }

    void reloadRebuildsFromTheFileAgain()
    {
        BrowserFixture f(2);
        LM_TRY_COMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailReady);
        const QString path = f.host.items[0]->imageRepresentation();
        // The new picture takes the same path, so only its content tells the two apart; anything
        // remembered by path would still show the old reddish colour.
        QVERIFY(QFile::remove(path));
        writeColouredPhoto(f.folder.path(), QStringLiteral("photo0.jpg"), Qt::blue);

        f.view.reloadData();
        QVERIFY(stateOf(f, 0) != LMImageBrowserModel::ThumbnailReady); // nothing kept across the reload
        LM_TRY_COMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailReady);
        QVERIFY(near(middleColour(f.model()->thumbnail(0)), Qt::blue));
        QCOMPARE(f.host.items[0]->uidCalls, 2);
        QCOMPARE(f.model()->index(0).data(LMImageBrowserModel::ImageUIDRole).toString(), path + QStringLiteral("_2"));
    }

    void repaintingDoesNotDecodeAgain()
    {
        BrowserFixture f(200, QSize(300, 150));
        LM_TRY_COMPARE(stateOf(f, 1), LMImageBrowserModel::ThumbnailReady);
        // Widening the view brings photos into it that were not asked for before; once the
        // widest of them is ready, the view has looked at every row again.
        const int widened = 5 * f.view.width();
        // If the last row in view is r, one width holds about r + 1 photos and five widths about 5
        // * (r + 1). With row 1 at the edge this gives row 10.
        const int edgeRow = 5 * (f.view.indexAt(QPoint(f.view.viewport()->width() - 2, f.centre(0).y())).row() + 1);
        // The row must still be untouched here, or its becoming ready after the resize would prove
        // nothing.
        QCOMPARE(stateOf(f, edgeRow), LMImageBrowserModel::ThumbnailNone);
        f.view.viewport()->repaint();
        f.view.resize(widened, f.view.height());
        LM_TRY_COMPARE(stateOf(f, edgeRow), LMImageBrowserModel::ThumbnailReady);
        QCOMPARE(f.host.items[0]->uidCalls, 1);
        QCOMPARE(f.host.items[1]->uidCalls, 1);
    }

    void onlyPhotosNearTheViewAreDecoded()
    {
        BrowserFixture f(200, QSize(400, 150));
        // The pool's threads finish in any order: wait for each photo in view.
        LM_TRY_COMPARE(stateOf(f, 3), LMImageBrowserModel::ThumbnailReady);
        LM_TRY_COMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailReady);
        QCOMPARE(f.host.items[199]->uidCalls, 0);
        QCOMPARE(stateOf(f, 199), LMImageBrowserModel::ThumbnailNone);

        f.view.horizontalScrollBar()->setValue(f.view.horizontalScrollBar()->maximum());
        LM_TRY_COMPARE(stateOf(f, 199), LMImageBrowserModel::ThumbnailReady);
        // Far behind the view now: freed, and made afresh under a new identity when shown again.
        QCOMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailNone);
        f.view.horizontalScrollBar()->setValue(0);
        LM_TRY_COMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailReady);
        QCOMPARE(f.host.items[0]->uidCalls, 2);
    }

    void undecodableFileGivesAFailedThumbnail()
    {
        BrowserFixture f(2);
        QFile bad(f.host.items[1]->imageRepresentation());
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("not a picture");
        bad.close();
        // The fixture loaded the good file already, so the broken one is noticed only after a
        // reload.
        f.view.reloadData();
        LM_TRY_COMPARE(stateOf(f, 1), LMImageBrowserModel::ThumbnailFailed);
        LM_TRY_COMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailReady);
        QVERIFY(f.model()->thumbnail(1).isNull());
    }

    void destroyingTheViewWithWorkPendingIsSafe()
    {
        // Has no comparisons: a crash is what would fail it. Several rounds vary how far the work
        // has come when the view goes.
        for (int round = 0; round < 3; ++round) {
            auto f = std::make_unique<BrowserFixture>(30, QSize(1600, 150));
            f->view.reloadData();
            QCoreApplication::processEvents();
            f.reset();
            // Gives events still queued at the destruction a chance to be delivered.
            QCoreApplication::processEvents();
        }
    }

    void hiddenViewMakesNoThumbnails()
    {
        BrowserFixture witness(1);
        BrowserFixture f(3);
        // No event loop turn may come between building the fixture and hiding it, because the
        // fixture has already shown and loaded the view.
        f.view.hide();
        f.view.reloadData();
        // The witness reloads after the hidden view, so its thumbnail comes only once the
        // hidden view has looked for the rows it shows.
        witness.view.reloadData();
        // Shows that the reload dropped the witness's old thumbnail, so the wait below is for a
        // new one.
        QCOMPARE(stateOf(witness, 0), LMImageBrowserModel::ThumbnailNone);
        LM_TRY_COMPARE(stateOf(witness, 0), LMImageBrowserModel::ThumbnailReady);
        QCOMPARE(f.host.items[0]->uidCalls, 0);
        QCOMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailNone);
        f.view.show();
        LM_TRY_COMPARE(stateOf(f, 0), LMImageBrowserModel::ThumbnailReady);
    }
};

LM_REGISTER_TEST(TestImageBrowserThumbnails);
#include "tst_imagebrowserthumbnails.moc"
