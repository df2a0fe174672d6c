/*
 * Checks the canvas cursors as drawings and the rules that choose among them as plain functions,
 * without building a canvas. The first test inspects the cursor objects themselves; the others are
 * tables whose rows give a pointer situation and the Kind expected for it. An empty optional
 * stands for leaving the cursor as it is, which is a different answer from Arrow. Shapes are
 * MouseAction values passed as int, and -1 as a watermark index means none.
 */
#include "LMCanvasCursors.h"
#include "LMTestRegistry.h"

#include <QBitmap>
#include <QTest>

using Kind = LMCanvasCursors::Kind;
// Lets test table columns and QFETCH carry the optional. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<LMCanvasCursors::Kind>)

namespace {

const std::optional<Kind> kNoChange = std::nullopt;

QByteArray describe(const std::optional<Kind> &kind)
{
    // A Kind is printed as its enum number, so a failure message has to be read against the order
    // of the enumeration.
    return kind ? QByteArray::number(int(*kind)) : QByteArray("no change");
}

} // namespace

// The canvas's own cursors and the rules that pick a cursor while hovering, pressing,
// dragging and releasing.
class TestCanvasCursors : public QObject
{
    Q_OBJECT

private slots:
    void ownCursorsAreDrawingsWithCentredHotSpot()
    {
        // The position in this list counts: the checks after the loop take entry 2 as the rotate
        // cursor.
        const QList<const QCursor *> cursors = {&LMCanvasCursors::creationLeftUpRightDownCursor(),
                                                &LMCanvasCursors::creationRightUpLeftDownCursor(),
                                                &LMCanvasCursors::creationRotateCursor()};
        QList<QImage> drawings;
        for (const QCursor *cursor : cursors) {
            QCOMPARE(cursor->shape(), Qt::BitmapCursor);
            const QPixmap pixmap = cursor->pixmap();
            QVERIFY(!pixmap.isNull());
            // The hot spot is given in device-independent units, so the pixmap size has to be
            // converted first. A 64 x 64 pixmap with a pixel ratio of 2 measures 32 x 32 here, and
            // its centre is (16, 16).
            const QSize size = pixmap.deviceIndependentSize().toSize();
            QCOMPARE(cursor->hotSpot(), QPoint(size.width() / 2, size.height() / 2));
            // A drawing: some pixels are ink, some let the screen through.
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            // Counts the pixels with any opacity at all. A count of zero would be an invisible
            // cursor, a full count a solid block, and both fail.
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ink += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY(ink > 0 && ink < image.width() * image.height());
            // Compares pixel contents with the drawings collected so far, so two cursors sharing
            // one picture fail even when they are separate objects.
            QVERIFY(!drawings.contains(image));
            drawings.append(image);
        }
        // Made once and kept.
        QCOMPARE(LMCanvasCursors::creationRotateCursor().pixmap().cacheKey(), cursors[2]->pixmap().cacheKey());
        // The same address shows that the accessor returns a reference to one lasting object,
        // which is also what keeps the pointers in the list valid.
        QVERIFY(&LMCanvasCursors::creationRotateCursor() == cursors[2]);
        QVERIFY(LMCanvasCursors::cursor(Kind::Rotate) == *cursors[2]);
    }

    void cursorOfEachShape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<std::optional<Kind>>("hover");
        QTest::addColumn<std::optional<Kind>>("press");

        // For the knob, corners and sides, hover and press give the same cursor; only the body row
        // tells them apart. Diagonally opposite corners share a cursor, because both are dragged
        // along the same line.
        QTest::newRow("knob") << int(MouseActionRotate) << std::optional(Kind::Rotate) << std::optional(Kind::Rotate);
        QTest::newRow("top-left") << int(MouseActionTopLeft) << std::optional(Kind::LeftUpRightDown)
                                  << std::optional(Kind::LeftUpRightDown);
        QTest::newRow("bottom-right") << int(MouseActionBottomRight) << std::optional(Kind::LeftUpRightDown)
                                      << std::optional(Kind::LeftUpRightDown);
        QTest::newRow("bottom-left") << int(MouseActionBottomLeft) << std::optional(Kind::RightUpLeftDown)
                                     << std::optional(Kind::RightUpLeftDown);
        QTest::newRow("top-right") << int(MouseActionTopRight) << std::optional(Kind::RightUpLeftDown)
                                   << std::optional(Kind::RightUpLeftDown);
        QTest::newRow("left") << int(MouseActionLeft) << std::optional(Kind::ResizeLeftRight)
                              << std::optional(Kind::ResizeLeftRight);
        QTest::newRow("right") << int(MouseActionRight) << std::optional(Kind::ResizeLeftRight)
                               << std::optional(Kind::ResizeLeftRight);
        QTest::newRow("top") << int(MouseActionTop) << std::optional(Kind::ResizeUpDown)
                             << std::optional(Kind::ResizeUpDown);
        QTest::newRow("bottom") << int(MouseActionBottom) << std::optional(Kind::ResizeUpDown)
                                << std::optional(Kind::ResizeUpDown);
        QTest::newRow("body: open, then closed hand")
            << int(MouseActionMove) << std::optional(Kind::OpenHand) << std::optional(Kind::ClosedHand);
        QTest::newRow("no shape") << int(MouseActionNone) << kNoChange << kNoChange;
        // The column is an int so that a raw -1 can be tried as well; it has to behave like no
        // shape.
        QTest::newRow("-1") << -1 << kNoChange << kNoChange;
    }
    void cursorOfEachShape()
    {
        QFETCH(int, shape);
        QFETCH(std::optional<Kind>, hover);
        QFETCH(std::optional<Kind>, press);
        // Both functions are checked from the same row, so a change to one that upsets the other
        // shows up under the same shape name.
        QVERIFY2(LMCanvasCursors::hoverCursorOfShape(shape) == hover,
                 describe(LMCanvasCursors::hoverCursorOfShape(shape)).constData());
        QVERIFY2(LMCanvasCursors::pressCursorOfShape(shape) == press,
                 describe(LMCanvasCursors::pressCursorOfShape(shape)).constData());
    }

    void hoverReaction_data()
    {
        QTest::addColumn<bool>("textTab");
        QTest::addColumn<bool>("listEmpty");
        QTest::addColumn<qint64>("hovered");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("shape");
        QTest::addColumn<std::optional<Kind>>("cursor");
        QTest::addColumn<bool>("redraw");

        const int none = MouseActionNone;
        // Here hovered is 1 and selected is -1. The watermark under the pointer wins over the text
        // tab, so the answer is Arrow, whereas the next row, with hovered at -1, gives Crosshair.
        QTest::newRow("nothing selected, over a watermark")
            << true << false << qint64(1) << qint64(-1) << false << none << std::optional(Kind::Arrow) << true;
        QTest::newRow("nothing selected, empty canvas, text tab")
            << true << false << qint64(-1) << qint64(-1) << false << none << std::optional(Kind::Crosshair) << true;
        QTest::newRow("nothing selected, empty canvas, image tab")
            << false << false << qint64(-1) << qint64(-1) << false << none << std::optional(Kind::Arrow) << true;
        // The empty photo list overrides the text tab, and this is the one row that expects no
        // redraw.
        QTest::newRow("nothing selected, no photos")
            << true << true << qint64(-1) << qint64(-1) << false << none << std::optional(Kind::Arrow) << false;
        // The shape matters when hovered equals selected, here 2 and 2: the body gives the open
        // hand, and the knob in the next row gives Rotate.
        QTest::newRow("over the selected body") << true << false << qint64(2) << qint64(2) << false
                                                << int(MouseActionMove) << std::optional(Kind::OpenHand) << true;
        QTest::newRow("over the selected knob") << false << false << qint64(2) << qint64(2) << false
                                                << int(MouseActionRotate) << std::optional(Kind::Rotate) << true;
        // Same indexes and shape as over the selected body, but editing is true: the cursor must
        // be left alone, while a redraw is still wanted.
        QTest::newRow("over the text typed in place")
            << true << false << qint64(2) << qint64(2) << true << int(MouseActionMove) << kNoChange << true;
        QTest::newRow("selection, empty canvas, text tab")
            << true << false << qint64(-1) << qint64(0) << false << none << std::optional(Kind::Crosshair) << true;
        QTest::newRow("selection, empty canvas, image tab")
            << false << false << qint64(-1) << qint64(0) << false << none << std::optional(Kind::Arrow) << true;
        // Hovered 1 differs from selected 0, so this counts as another watermark and gives Arrow
        // even on the text tab.
        QTest::newRow("selection, over another watermark")
            << true << false << qint64(1) << qint64(0) << false << none << std::optional(Kind::Arrow) << true;
    }
    void hoverReaction()
    {
        QFETCH(bool, textTab);
        QFETCH(bool, listEmpty);
        QFETCH(qint64, hovered);
        QFETCH(qint64, selected);
        QFETCH(bool, editing);
        QFETCH(int, shape);
        QFETCH(std::optional<Kind>, cursor);
        QFETCH(bool, redraw);

        const LMCanvasCursors::Reaction reaction
            = LMCanvasCursors::hoverReaction({textTab, listEmpty, hovered, selected, editing, shape});
        QVERIFY2(reaction.cursor == cursor, describe(reaction.cursor).constData());
        QCOMPARE(reaction.redraw, redraw);
    }

    void releaseCursor_data()
    {
        QTest::addColumn<bool>("textTab");
        QTest::addColumn<bool>("listEmpty");
        QTest::addColumn<qint64>("hit");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<int>("shape");
        QTest::addColumn<std::optional<Kind>>("cursor");

        const int none = MouseActionNone;
        // Release rules answer with a cursor alone and take neither an editing flag nor a redraw
        // result, so these rows are shorter than the hover ones.
        QTest::newRow("nothing selected, text tab")
            << true << false << qint64(-1) << qint64(-1) << none << std::optional(Kind::Crosshair);
        QTest::newRow("nothing selected, text tab, no photos")
            << true << true << qint64(-1) << qint64(-1) << none << std::optional(Kind::Arrow);
        QTest::newRow("nothing selected, image tab")
            << false << false << qint64(0) << qint64(-1) << none << std::optional(Kind::Arrow);
        // The hit equals the selection, so the handle decides and the tab plays no part.
        QTest::newRow("on the selected right handle") << false << false << qint64(0) << qint64(0)
                                                      << int(MouseActionRight) << std::optional(Kind::ResizeLeftRight);
        // Pressing the body closed the hand; releasing on it has to open the hand again.
        QTest::newRow("on the selected body: open hand")
            << true << false << qint64(0) << qint64(0) << int(MouseActionMove) << std::optional(Kind::OpenHand);
        // Differs from hovering: with the same indexes, 1 over a selected 0, hoverReaction() gives
        // Arrow on the text tab, but a release gives Crosshair.
        QTest::newRow("on another watermark, text tab")
            << true << false << qint64(1) << qint64(0) << none << std::optional(Kind::Crosshair);
        QTest::newRow("off the selection, image tab")
            << false << false << qint64(-1) << qint64(0) << none << std::optional(Kind::Arrow);
    }
    void releaseCursor()
    {
        QFETCH(bool, textTab);
        QFETCH(bool, listEmpty);
        QFETCH(qint64, hit);
        QFETCH(qint64, selected);
        QFETCH(int, shape);
        QFETCH(std::optional<Kind>, cursor);

        const std::optional<Kind> chosen = LMCanvasCursors::releaseCursor({textTab, listEmpty, hit, selected, shape});
        QVERIFY2(chosen == cursor, describe(chosen).constData());
    }
};

LM_REGISTER_TEST(TestCanvasCursors);
#include "tst_canvascursors.moc"
