#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMCanvasGeometry.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoDocument.h"
#include "LMRichText.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "LMTextWatermarkItem.h"

#include <QPainter>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cmath>

namespace {

const QColor kBackground(45, 45, 45);
const QRgb kPureBlue = qRgb(0, 0, 255);

QImage grabCanvas(LMWaterEffectView &canvas)
{
    const QImage shown = LMCanvasFixture::grabShown(canvas);
    return canvas.isPhotoPending() ? QImage() : shown;
}

int countPixels(const QImage &image, QRgb colour, const QRect &area = QRect())
{
    const QRect region = area.isNull() ? image.rect() : area.intersected(image.rect());
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}

// Centre of the red knob, in widget pixels, weighted by how red each pixel is.
std::optional<QPointF> redCentroid(const QImage &image)
{
    double sum = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double redness = (c.red() - std::max(c.green(), c.blue())) / 255.0;
            if (redness <= 0.3)
                continue;
            sum += redness;
            sx += redness * (x + 0.5);
            sy += redness * (y + 0.5);
        }
    }
    if (sum == 0.0)
        return std::nullopt;
    return QPointF(sx / sum, sy / sum);
}

QImage solidPicture(const QColor &colour)
{
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

std::shared_ptr<LMImageWatermarkItem> addPicture(LMImageItemDataItem &photo, const QRectF &photoRect,
                                                 double degree = 0.0, const QColor &colour = QColor(0, 200, 0))
{
    auto watermark = std::make_shared<LMImageWatermarkItem>();
    watermark->setImage(solidPicture(colour));
    watermark->setWaterInPhotoRect(photoRect);
    watermark->setPhotoRotDegree(degree);
    LMPhotoItemTestPeer::setArrWaterObj(photo, photo.arrWaterObj() + LMWatermarkList{watermark});
    return watermark;
}

// Two paragraphs of 40 units, three lines at a width of 200: a height under about 141 cuts some.
std::shared_ptr<LMTextWatermarkItem> addText(LMImageItemDataItem &photo, const QRectF &photoRect, double degree = 0.0)
{
    auto text = std::make_shared<LMTextWatermarkItem>();
    QTextCharFormat format;
    format.setFontPointSize(40);
    QTextCursor(text->textStorage()).insertText(QStringLiteral("Tessivo\nSecond line"), format);
    text->setWaterInPhotoRect(photoRect);
    text->setPhotoRotDegree(degree);
    LMPhotoItemTestPeer::setArrWaterObj(photo, photo.arrWaterObj() + LMWatermarkList{text});
    return text;
}

bool sameImage(const QImage &a, const QImage &b, const char *name)
{
    if (a == b)
        return true;
    LMTestSupport::saveForInspection(QString::fromLatin1(name), a, b);
    return false;
}

} // namespace

// What the canvas draws: the tips picture, the composed photo and the editing overlays.
class TestCanvasDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void withoutPhotoShowsTheTipsPictureCentred()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        canvas.setViewFrame();
        QCOMPARE(canvas.size(), QSize(800, 600));
        const QImage tips(QStringLiteral(":/viewTipsImage.png"));
        QVERIFY(!tips.isNull());
        QVERIFY(tips.width() <= 800 && tips.height() <= 600);

        QImage expected(800, 600, QImage::Format_RGB32);
        expected.fill(kBackground);
        QPainter painter(&expected);
        painter.drawImage(QPoint((800 - tips.width()) / 2, (600 - tips.height()) / 2), tips);
        painter.end();
        const QImage shown = grabCanvas(canvas);
        QVERIFY(sameImage(shown, expected, "tips"));
        QCOMPARE(shown.pixelColor(5, 5), kBackground);
        QVERIFY(shown.pixelColor(400, 300) != kBackground || shown.pixelColor(400, 190) != kBackground);
    }

    void photoWithoutWatermarksHasNoFrames()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("plain.png"), QSize(400, 300), QColor(120, 130, 140)));
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();
        // Indexes left pointing at entries that do not exist draw nothing.
        canvas.editingContext()->setPickedWatermarkIndex(0);
        canvas.editTool().setHoveredIndex(1);
        canvas.editingContext()->setTextEditingIndex(0);

        const QImage shown = grabCanvas(canvas);
        QCOMPARE(countPixels(shown, kPureBlue), 0);
        QCOMPARE(shown.pixelColor(400, 300), QColor(120, 130, 140));

        addPicture(*photo, QRectF(100, 100, 100, 50));
        canvas.editingContext()->setTextEditingIndex(-1);
        QVERIFY(countPixels(grabCanvas(canvas), kPureBlue) > 0);
    }

    void selectedFrameTurnsWithTheExactAngle()
    {
        // An 800 x 600 photo fills the 800 x 600 canvas at 1.0; the watermark's view
        // rectangle is its photo rectangle.
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("turn.png"), QSize(800, 600)));
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();
        QCOMPARE(canvas.drawImageRectOfImageScale(*photo), QRectF(0, 0, 800, 600));
        const QRectF rect(300, 20, 200, 400);
        addPicture(*photo, rect, 30.6);
        canvas.editingContext()->setPickedWatermarkIndex(0);

        const std::optional<QPointF> knob = redCentroid(grabCanvas(canvas));
        QVERIFY(knob.has_value());
        const QPointF knobCentre(400, 429); // 9 above the top edge's midpoint
        const auto knobOnWidget = [&](double degree) {
            const QPointF view = LMCanvasGeometry::rotateTransform(rect, degree).map(knobCentre);
            return QPointF(view.x(), 600 - view.y());
        };
        const double offExact = LMCanvasGeometry::distance(*knob, knobOnWidget(30.6));
        const double offWhole = LMCanvasGeometry::distance(*knob, knobOnWidget(30.0));
        QVERIFY2(offExact < 0.6 && offWhole > 1.5,
                 QByteArray("knob at ") + QByteArray::number(knob->x()) + ", " + QByteArray::number(knob->y())
                     + ": " + QByteArray::number(offExact) + " from 30.6 degrees, " + QByteArray::number(offWhole)
                     + " from 30");
    }

    void composedPictureUsesWholeDegrees()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("whole.png"), QSize(800, 600)));
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();
        const auto watermark = addPicture(*photo, QRectF(300, 20, 200, 400), 30.6);

        const QImage exact = grabCanvas(canvas);
        watermark->setPhotoRotDegree(30.0);
        LMPhotoItemTestPeer::raiseRevision(*photo);
        const QImage whole = grabCanvas(canvas);
        watermark->setPhotoRotDegree(31.0);
        LMPhotoItemTestPeer::raiseRevision(*photo);
        const QImage next = grabCanvas(canvas);
        QVERIFY(sameImage(exact, whole, "whole-degrees"));
        QVERIFY(exact != next);
    }

    void hoverOnTheSelectionDrawsOnlyItsEditingFrame()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("hover.png"), QSize(800, 600)));
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();
        addPicture(*photo, QRectF(100, 100, 200, 100), 15.0);
        addPicture(*photo, QRectF(450, 300, 200, 100), -20.0, QColor(200, 200, 0));
        canvas.editingContext()->setPickedWatermarkIndex(0);

        canvas.editTool().setHoveredIndex(-1);
        const QImage selectedOnly = grabCanvas(canvas);
        canvas.editTool().setHoveredIndex(0);
        QVERIFY(sameImage(grabCanvas(canvas), selectedOnly, "hover-selected"));

        // The other watermark under the pointer gets the 2-unit hover frame.
        canvas.editTool().setHoveredIndex(1);
        const QImage otherHovered = grabCanvas(canvas);
        const QRect aroundOther(430, 150, 260, 200);
        QCOMPARE(countPixels(selectedOnly, kPureBlue, aroundOther), 0);
        QVERIFY(countPixels(otherHovered, kPureBlue, aroundOther) > 2 * 2 * 200);
    }

    // A change of hover or selection repaints only the frames' areas: what a frame draws
    // must lie inside its area, or a trace of it would stay on screen.
    void frameAreaHoldsAllThatTheFrameDraws_data()
    {
        QTest::addColumn<double>("degree");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("cutText");
        QTest::newRow("selected, unrotated") << 0.0 << true << false;
        QTest::newRow("selected, turned 30.6") << 30.6 << true << false;
        QTest::newRow("selected, upside down") << 180.0 << true << false;
        QTest::newRow("hovered, turned -50") << -50.0 << false << false;
        QTest::newRow("cut text selected, turned 30.6") << 30.6 << true << true;
        QTest::newRow("cut text hovered, upside down") << 180.0 << false << true;
    }
    void frameAreaHoldsAllThatTheFrameDraws()
    {
        QFETCH(double, degree);
        QFETCH(bool, selected);
        QFETCH(bool, cutText);
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo
            = controller.showFitted(LMCanvasFixture::writePhoto(m_dir, QStringLiteral("area.png"), QSize(800, 600)));
        if (cutText)
            addText(*photo, QRectF(300, 200, 200, 60), degree);
        else
            addPicture(*photo, QRectF(300, 200, 200, 120), degree);
        QVERIFY(canvas.waterFrameArea(1).isNull());

        const QImage without = grabCanvas(canvas);
        if (selected)
            canvas.editingContext()->setPickedWatermarkIndex(0);
        else
            canvas.editTool().setHoveredIndex(0);
        const QImage with = grabCanvas(canvas);
        QRect drawn;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    drawn |= QRect(x, y, 1, 1);
        const QRect area = canvas.waterFrameArea(0);
        QVERIFY(!drawn.isEmpty());
        QVERIFY2(area.contains(drawn), qPrintable(QStringLiteral("drawn (%1, %2, %3, %4) outside (%5, %6, %7, %8)")
                                                      .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                                                      .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        // And not much more: a frame's repaint stays small.
        QVERIFY(qint64(area.width()) * area.height() < 2 * qint64(drawn.width() + 8) * (drawn.height() + 8));
    }

    // A text frame too short for its lines carries the overflow mark under its bottom edge
    // near the right end, picked or hovered; one that holds them all does not.
    void cutTextShowsTheOverflowMark_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("marked");
        QTest::newRow("second line cut, picked") << 60.0 << true << true;
        QTest::newRow("second line cut, hovered") << 60.0 << false << true;
        QTest::newRow("no line fits, picked") << 20.0 << true << true;
        QTest::newRow("all lines fit, picked") << 220.0 << true << false;
    }
    void cutTextShowsTheOverflowMark()
    {
        QFETCH(double, height);
        QFETCH(bool, selected);
        QFETCH(bool, marked);
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo
            = controller.showFitted(LMCanvasFixture::writePhoto(m_dir, QStringLiteral("cut.png"), QSize(800, 600)));
        addText(*photo, QRectF(300, 300, 200, height));
        if (selected)
            canvas.editingContext()->setPickedWatermarkIndex(0);
        else
            canvas.editTool().setHoveredIndex(0);
        const QImage shown = grabCanvas(canvas);
        // Widget rows run downward: the frame's bottom edge is row 300; the mark lies under it.
        const QRect underRightEnd(480, 302, 20, 16);
        const int markPixels = countPixels(shown, qRgb(220, 0, 0), underRightEnd);
        QVERIFY2(marked ? markPixels > 20 : markPixels == 0, qPrintable(QString::number(markPixels)));
    }

    // Where a photo is transparent the canvas shows a checkerboard, so its edges can be
    // seen; where it is opaque, only the photo.
    void transparentPhotoShowsACheckerboard()
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(200, 0, 200, 300, QColor(200, 30, 30));
        const QString path = m_dir.filePath(QStringLiteral("transparent.png"));
        QVERIFY(image.save(path));
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        controller.showFitted(path);
        const QImage shown = grabCanvas(canvas);
        QVERIFY(!shown.isNull());
        // Short of the edge between the halves, which the enlargement blends.
        const QRect clear(0, 0, 396, 600);
        const int light = countPixels(shown, qRgb(255, 255, 255), clear);
        const int dark = countPixels(shown, qRgb(204, 204, 204), clear);
        QVERIFY2(light > 100'000 && dark > 100'000 && light + dark == 396 * 600,
                 qPrintable(QStringLiteral("%1 light, %2 dark").arg(light).arg(dark)));
        // Squares of 8 points alternate along a row.
        QVERIFY(shown.pixel(4, 4) != shown.pixel(12, 4));
        QCOMPARE(countPixels(shown, qRgb(200, 30, 30), QRect(404, 0, 396, 600)), 396 * 600);
    }

    // The mark follows the text and its frame as they change, whichever way they change.
    void overflowMarkFollowsTextAndFrame()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo
            = controller.showFitted(LMCanvasFixture::writePhoto(m_dir, QStringLiteral("cutchange.png"), QSize(800, 600)));
        const auto text = addText(*photo, QRectF(300, 300, 200, 220));
        canvas.editingContext()->setPickedWatermarkIndex(0);
        const QRect underRightEnd(480, 302, 20, 16);
        const auto marked = [&] { return countPixels(grabCanvas(canvas), qRgb(220, 0, 0), underRightEnd) > 20; };
        QVERIFY(!marked());
        // The text's font made larger and smaller again, then the frame made shorter, each
        // through the document as every editor does.
        LMPhotoDocument &document = controller.m_document;
        const auto resized = [&](double size) {
            const std::unique_ptr<QTextDocument> copy(text->textStorage()->clone());
            QTextCursor whole(copy.get());
            whole.select(QTextCursor::Document);
            QTextCharFormat format;
            format.setFontPointSize(size);
            whole.mergeCharFormat(format);
            return LMRichText::fromDocument(*copy);
        };
        document.undoStack()->push(
            new LMSetWatermarkValueCommand(document, photo, 0, LMWatermarkProperty::Text, resized(80)));
        QVERIFY(marked());
        document.undoStack()->push(
            new LMSetWatermarkValueCommand(document, photo, 0, LMWatermarkProperty::Text, resized(40)));
        QVERIFY(!marked());
        document.undoStack()->push(
            new LMSetWatermarkValueCommand(document, photo, 0, LMWatermarkProperty::Rect, QRectF(300, 300, 200, 60)));
        QVERIFY(marked());
        document.undoStack()->undo();
        QVERIFY(!marked());
    }

    void textFramesAreUnrotated_data()
    {
        QTest::addColumn<bool>("editingInPlace");
        QTest::newRow("text typed in place") << true;
        QTest::newRow("text-creation drag") << false;
    }
    void textFramesAreUnrotated()
    {
        QFETCH(bool, editingInPlace);

        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("text.png"), QSize(800, 600)));
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();
        const QRectF rect(200, 200, 300, 100);
        if (editingInPlace) {
            auto text = std::make_shared<LMTextWatermarkItem>();
            QTextCharFormat format;
            format.setFontPointSize(60);
            format.setForeground(QColor(250, 250, 250));
            QTextCursor(text->textStorage()).insertText(QStringLiteral("Typed"), format);
            text->setWaterInPhotoRect(rect);
            text->setPhotoRotDegree(25.0);
            LMPhotoItemTestPeer::setArrWaterObj(*photo, photo->arrWaterObj() + LMWatermarkList{text});
            canvas.editingContext()->setPickedWatermarkIndex(0);
            canvas.editingContext()->setTextEditingIndex(0);
        } else {
            canvas.editTool().setCreatingText(true);
            canvas.editTool().setCreationRect(rect);
        }

        const QImage shown = grabCanvas(canvas);
        // Widget rows run downward: the rectangle spans rows 300 to 400.
        const auto blueNear = [&](int x, int y) {
            return countPixels(shown, kPureBlue, QRect(x - 2, y - 2, 4, 4)) >= 4;
        };
        QVERIFY(blueNear(200, 350));
        QVERIFY(blueNear(500, 350));
        QVERIFY(blueNear(350, 300));
        QVERIFY(blueNear(350, 400));
        QCOMPARE(countPixels(shown, kPureBlue, QRect(210, 310, 280, 80)), 0);
        QVERIFY(!redCentroid(shown).has_value()); // no editing frame, no knob

        if (editingInPlace) {
            // The text being typed is left out of the picture; once editing ends it is there.
            const QRect inside(210, 310, 280, 80);
            const QColor photoColour = shown.pixelColor(inside.center());
            QCOMPARE(countPixels(shown, photoColour.rgb(), inside), inside.width() * inside.height());
            canvas.stopEditing();
            QVERIFY(countPixels(grabCanvas(canvas), photoColour.rgb(), inside) < inside.width() * inside.height());
        }
    }

private:
    QTemporaryDir m_dir;
};

LM_REGISTER_TEST(TestCanvasDrawing);
#include "tst_canvasdrawing.moc"
