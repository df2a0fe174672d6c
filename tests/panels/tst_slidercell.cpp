/*
 * Checks the slider in two layers. The geometry and drawing of LMSliderCell are tested with plain
 * rectangles and a painter on an image, without a widget. LMDoubleSlider is then tested as a whole
 * by its text, its rendered pixels and its reaction to a key. The pixel tests find the knob as
 * pure white and the number as dark ink.
 */
#include "LMDoubleSlider.h"
#include "LMSliderCell.h"
#include "LMTestRegistry.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// The alpha is tested too, so white that is partly transparent does not count as the knob.
bool isWhite(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255 && qAlpha(pixel) == 255;
}

QImage grabbed(LMDoubleSlider &slider)
{
    // One fixed format makes the pixel values and whole-image comparisons independent of what
    // grab() delivers.
    return slider.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Leftmost and rightmost columns of the middle row with a pixel matching the test.
template<typename Test>
std::pair<int, int> columnsWhere(const QImage &image, Test test)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Looks at the middle half of the height, for example rows 5 to 14 of 20. One match is
        // enough for a column, so the scan then moves on to the next.
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            if (test(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    // Both numbers are -1 when no column matches.
    return {first, last};
}

} // namespace

class TestSliderCell : public QObject
{
    Q_OBJECT

private slots:
    void filledWidth_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("width");

        // The bar is 200 wide, so a quarter of the range gives 50. For -20 to 20 the value 0 lies
        // 20 of 40 above the minimum and gives 100: the filling starts at the minimum, not at
        // zero.
        QTest::newRow("0 to 1 at 0.25") << 0.0 << 1.0 << 0.25 << 50.0;
        QTest::newRow("0 to 1 at its minimum") << 0.0 << 1.0 << 0.0 << 0.0;
        QTest::newRow("-20 to 20 at 0") << -20.0 << 20.0 << 0.0 << 100.0;
        QTest::newRow("-20 to 20 at -20") << -20.0 << 20.0 << -20.0 << 0.0;
        QTest::newRow("-20 to 20 at 20") << -20.0 << 20.0 << 20.0 << 200.0;
        // Minimum and maximum are equal here, so there is no span to divide by and the width has
        // to be 0.
        QTest::newRow("range whose maximum is 0") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("range ending at 0") << -20.0 << 0.0 << -10.0 << 100.0;
        // Three times the maximum is held at the full 200, and a NaN in the next row must give an
        // empty strip.
        QTest::newRow("value past the maximum") << 0.0 << 1.0 << 3.0 << 200.0;
        QTest::newRow("value that is no number") << 0.0 << 1.0 << std::nan("") << 0.0;
    }
    void filledWidth()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QFETCH(double, width);
        const QRectF filled = LMSliderCell::filledRect(QRectF(0, 0, 200, 20), min, max, value);
        QCOMPARE(filled.width(), width);
        QCOMPARE(filled.left(), 0.0);
    }

    void stripIsCentredOnTheBarFromZero()
    {
        const QRectF strip = LMSliderCell::stripRect(QRectF(7, 10, 180, 20));
        // The bar runs from 10 to 30 with its middle at 20, so a strip 4 high spans 18 to 22. Its
        // left edge is 0 although the bar starts at 7, while the width is the bar's.
        QCOMPARE(strip.top(), 18.0);
        QCOMPARE(strip.bottom(), 22.0);
        QCOMPARE(strip.left(), 0.0);
        QCOMPARE(strip.width(), 180.0);
    }

    // Both strips come from the resources: the filled one up to the value, the empty one
    // after it, nothing above or below the strip.
    void drawsBothStripsAndAWhiteKnob()
    {
        const LMSliderCell cell;
        QImage image(200, 20, QImage::Format_ARGB32);
        // Starting from full transparency, an alpha of 0 later means that nothing was drawn there.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            cell.drawBarInside(painter, QRectF(0, 0, 200, 20), 0.0, 1.0, 0.25);
            cell.drawKnob(painter, QRectF(100, 2, 16, 16));
        }
        // The value 0.25 fills the strip up to x = 50, so x = 20 lies in the filled part and x =
        // 80 in the empty one.
        const QRgb filled = image.pixel(20, 10);
        const QRgb empty = image.pixel(80, 10);
        QCOMPARE(qAlpha(filled), 255);
        QCOMPARE(qAlpha(empty), 255);
        QVERIFY2(qBlue(filled) > qRed(filled) + 60, "the filled strip is the blue picture");
        QVERIFY(qAbs(qBlue(empty) - qRed(empty)) < 30);
        // In a bar 20 high the strip covers 8 to 12, so rows 4 and 15 lie outside it.
        QCOMPARE(qAlpha(image.pixel(20, 4)), 0);
        QCOMPARE(qAlpha(image.pixel(20, 15)), 0);
        QVERIFY(isWhite(image.pixel(108, 10)));
        // The knob's rectangle starts at (100, 2), and a round knob leaves this corner untouched.
        // The point (108, 10) above is its centre.
        QCOMPARE(qAlpha(image.pixel(101, 3)), 0);
    }

    void sliderShowsItsValue_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The step decides the decimals: 1 / 100 needs two, 200 / 400 = 0.5 needs one, and 100 /
        // 100 = 1 needs none. The value -0.01 rounds to step zero and must not read as -0.0.
        QTest::newRow("opacity") << 0.0 << 1.0 << 100 << 0.25 << QStringLiteral("0.25");
        QTest::newRow("offset in half units") << -100.0 << 100.0 << 400 << -3.0 << QStringLiteral("-3.0");
        QTest::newRow("no minus before a zero") << -100.0 << 100.0 << 400 << -0.01 << QStringLiteral("0.0");
        QTest::newRow("whole units") << 0.0 << 100.0 << 100 << 42.4 << QStringLiteral("42");
    }
    void sliderShowsItsValue()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, steps);
        QFETCH(double, value);
        QFETCH(QString, text);
        LMDoubleSlider slider;
        // Fixes the decimal point, which would otherwise follow the user's locale.
        slider.setLocale(QLocale::c());
        slider.setDoubleRange(min, max, steps);
        slider.setDoubleValue(value);
        QCOMPARE(slider.valueText(), text);
    }

    // The number is drawn at the right end, beside the track: the knob at the maximum
    // stays left of it, and a new value changes it.
    void numberIsDrawnBesideTheTrack()
    {
        LMDoubleSlider slider;
        slider.setLocale(QLocale::c());
        slider.resize(240, slider.sizeHint().height());
        slider.setDoubleValue(1.0);
        const QImage atMaximum = grabbed(slider);
        const auto knob = columnsWhere(atMaximum, isWhite);
        // Dark pixels stand for the digits, which lie apart from the white knob.
        const auto ink = columnsWhere(atMaximum, [](QRgb p) { return qGray(p) < 100; });
        QVERIFY(knob.first >= 0);
        QVERIFY(ink.first >= 0);
        QVERIFY2(knob.second < ink.first, qPrintable(QStringLiteral("knob ends at %1, number starts at %2")
                                                         .arg(knob.second).arg(ink.first)));
        // The number must reach into the last 10 pixels, so it sits at the right end.
        QVERIFY(ink.second > slider.width() - 10);

        slider.setDoubleValue(0.25);
        const QImage quarter = grabbed(slider);
        slider.setDoubleValue(0.5);
        const QImage half = grabbed(slider);
        // Compares just the last 8 columns. The knob moves as well, and over the whole width that
        // alone would make the images differ.
        const QRect lastDigit(slider.width() - 8, 0, 8, slider.height());
        QVERIFY(quarter.copy(lastDigit) != half.copy(lastDigit));
    }

    void looksDisabledWithAWhiteKnob()
    {
        LMDoubleSlider slider;
        slider.resize(240, slider.sizeHint().height());
        slider.setDoubleValue(0.5);
        const QImage enabled = grabbed(slider);
        slider.setEnabled(false);
        const QImage disabled = grabbed(slider);
        QVERIFY(enabled != disabled);
        const auto knob = columnsWhere(enabled, isWhite);
        // The same columns in both states mean that the knob keeps its white colour and its place.
        QCOMPARE(columnsWhere(disabled, isWhite), knob);
    }

    void keysMoveTheKnob()
    {
        LMDoubleSlider slider;
        slider.setDoubleRange(-100.0, 100.0, 400);
        slider.setDoubleValue(0.0);
        QVERIFY(slider.focusPolicy() & Qt::TabFocus);
        // Created after the starting value is set, so it counts only what the key does.
        QSignalSpy changed(&slider, &LMDoubleSlider::doubleValueChanged);
        QTest::keyClick(&slider, Qt::Key_Right);
        QCOMPARE(changed.count(), 1);
        // One key press is one step: a range of 200 in 400 steps gives 0.5.
        QCOMPARE(slider.doubleValue(), 0.5);
    }
};

LM_REGISTER_TEST(TestSliderCell);
#include "tst_slidercell.moc"
