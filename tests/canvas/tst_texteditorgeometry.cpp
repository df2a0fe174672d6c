/*
 * Checks the arithmetic behind the in-place text editor on plain rectangles, without a canvas or a
 * window. One part turns the watermark's view rectangle and the photo's display scale into the
 * editor's frame, font size and size limits, or into nothing if no scale can be had. The other
 * part derives the watermark's rectangle from the editor's frame and the rubber band. Rectangles
 * run y upwards, so y is the lower edge.
 */
#include "LMTestRegistry.h"
#include "LMTextEditorGeometry.h"

#include <QTest>
#include <cmath>

// Where the in-place editor lies, how it lays text out and how the watermark follows it.
class TestTextEditorGeometry : public QObject
{
    Q_OBJECT

private slots:
    void settingsAtTheDisplayScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("fontSize");

        // 12 points on screen, kept within 9 to 72 photo units.
        QTest::newRow("0.5") << 0.5 << 24.0;
        QTest::newRow("2: lower bound") << 2.0 << 9.0;
        QTest::newRow("0.1: upper bound") << 0.1 << 72.0;
        QTest::newRow("1") << 1.0 << 12.0;
    }
    void settingsAtTheDisplayScale()
    {
        QFETCH(double, scale);
        QFETCH(double, fontSize);

        const QSizeF photo(1000, 800);
        // The offset of (30, 40) must not enter the result: the scale comes from the sizes alone,
        // for example 500 / 1000 = 0.5.
        const QRectF photoRect(30, 40, 1000 * scale, 800 * scale);
        // A watermark 200 photo units wide, turned or not: the editor is not turned.
        const QRectF viewRect(60, 90, 200 * scale, 25);
        const std::optional<LMTextEditorGeometry::Settings> settings
            = LMTextEditorGeometry::settings(viewRect, photoRect, photo);
        QVERIFY(settings.has_value());
        QCOMPARE(settings->frame, viewRect);
        QCOMPARE(settings->scale, QSizeF(scale, scale));
        QCOMPARE(settings->fontSize, fontSize);
        // The view width divided by the scale gives back photo units, 100 / 0.5 = 200.
        QCOMPARE(settings->textWidth, 200.0);
        // Equal widths in both limits fix the width, while the height may start at 0 and grow
        // freely with the text.
        QCOMPARE(settings->minimumSize, QSizeF(200, 0));
        QCOMPARE(settings->maximumSize, QSizeF(200, LMTextEditorGeometry::kUnlimitedHeight));
    }

    void noEditorWithoutDrawableArea()
    {
        const QRectF viewRect(0, 0, 100, 20);
        QVERIFY(!LMTextEditorGeometry::settings(viewRect, QRectF(), QSizeF(0, 0)).has_value());
        // The photo has a size but is drawn on no area, so the scale would be 0 and could not be
        // divided by.
        QVERIFY(!LMTextEditorGeometry::settings(viewRect, QRectF(), QSizeF(400, 300)).has_value());
        QVERIFY(!LMTextEditorGeometry::settings(QRectF(0, 0, std::nan(""), 20), QRectF(0, 0, 400, 300),
                                                QSizeF(400, 300))
                     .has_value());
        QCOMPARE(LMTextEditorGeometry::defaultFontSize(0.0), 72.0);
        // NaN fails every comparison, so a plain clamp would pass it through. The result must
        // still be a usable size, here the upper bound.
        QCOMPARE(LMTextEditorGeometry::defaultFontSize(std::nan("")), 72.0);
    }

    void watermarkFollowsTheEditor_data()
    {
        QTest::addColumn<QRectF>("editorFrame");
        QTest::addColumn<QRectF>("rubberBand");
        QTest::addColumn<QRectF>("expected");

        const QRectF band(100, 200, 150, 40);
        QTest::newRow("as high as the rubber band") << QRectF(100, 200, 150, 40) << band << QRectF(100, 200, 150, 40);
        QTest::newRow("lower than the rubber band") << QRectF(100, 220, 150, 20) << band << QRectF(100, 220, 150, 20);
        // 41 exceeds the band's 40, so y drops from 199 to 195 and the height grows to 45, leaving
        // the upper edge at 240. An editor of exactly 40 is not extended.
        QTest::newRow("grown past the rubber band: 4 below")
            << QRectF(100, 199, 150, 41) << band << QRectF(100, 195, 150, 45);
        // An empty band has height 0, so any editor with a height counts as grown past it.
        QTest::newRow("no rubber band drawn yet") << QRectF(10, 20, 30, 12) << QRectF() << QRectF(10, 16, 30, 16);
    }
    void watermarkFollowsTheEditor()
    {
        QFETCH(QRectF, editorFrame);
        QFETCH(QRectF, rubberBand);
        QFETCH(QRectF, expected);
        QCOMPARE(LMTextEditorGeometry::followedFrame(editorFrame, rubberBand), expected);
    }
};

LM_REGISTER_TEST(TestTextEditorGeometry);
#include "tst_texteditorgeometry.moc"
