#include "LMCanvasGeometry.h"
#include "LMMouseEditGeometry.h"
#include "LMTestRegistry.h"

#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

using Press = LMMouseEditGeometry::Press;

const QRectF kLargePhoto(-1000, -1000, 4000, 4000);

bool fuzzyEqual(const QPointF &a, const QPointF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

bool fuzzyEqual(const QRectF &a, const QRectF &b, double tolerance)
{
    return fuzzyEqual(a.topLeft(), b.topLeft(), tolerance) && std::abs(a.width() - b.width()) <= tolerance
        && std::abs(a.height() - b.height()) <= tolerance;
}

QByteArray describe(const QRectF &r)
{
    return QByteArray("(") + QByteArray::number(r.x(), 'g', 12) + ", " + QByteArray::number(r.y(), 'g', 12)
        + ", " + QByteArray::number(r.width(), 'g', 12) + ", " + QByteArray::number(r.height(), 'g', 12) + ")";
}

// A point of rect in its own unturned coordinates (fractions of its size), turned with it.
QPointF turnedPoint(const QRectF &rect, double degree, double fx, double fy)
{
    return LMCanvasGeometry::rotateTransform(rect, degree)
        .map(QPointF(rect.x() + fx * rect.width(), rect.y() + fy * rect.height()));
}

// A vector along the watermark's own axes, turned by the angle.
QPointF turnedVector(double degree, double along, double across)
{
    const double radians = degree * 3.141592653589793 / 180.0;
    return QPointF(along * std::cos(radians) - across * std::sin(radians),
                   along * std::sin(radians) + across * std::cos(radians));
}

} // namespace

// The arithmetic of every drag: resize by corners and edges at any angle, move, rotate
// and keeping the watermark on the photo.
class TestMouseEditGeometry : public QObject
{
    Q_OBJECT

private slots:
    void dragGivesExactRectangle_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QRectF>("rectAtPress");
        QTest::addColumn<QRectF>("current");
        QTest::addColumn<double>("degree");
        QTest::addColumn<QPointF>("pressPoint");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QRectF>("photoRect");
        QTest::addColumn<QRectF>("expected");

        const QRectF r(0, 0, 100, 50);
        const QRectF photo(0, 0, 800, 600);
        QTest::newRow("top-right to (150, 80)")
            << int(MouseActionTopRight) << r << r << 0.0 << QPointF(100, 50) << QPointF(150, 80) << kLargePhoto
            << QRectF(0, 0, 150, 80);
        QTest::newRow("top-right on to (-30, -20): across the fixed corner")
            << int(MouseActionTopRight) << r << QRectF(0, 0, 150, 80) << 0.0 << QPointF(100, 50)
            << QPointF(-30, -20) << kLargePhoto << QRectF(-30, -20, 30, 20);
        QTest::newRow("top-right onto the fixed corner: 8 x 8")
            << int(MouseActionTopRight) << r << r << 0.0 << QPointF(100, 50) << QPointF(0, 0) << kLargePhoto
            << QRectF(-4, -4, 8, 8);
        QTest::newRow("bottom-left, thinner than 8")
            << int(MouseActionBottomLeft) << r << r << 0.0 << QPointF(0, 0) << QPointF(97, 10) << kLargePhoto
            << QRectF(94.5, 10, 8, 40);

        QTest::newRow("left edge to 95: stops 8 short")
            << int(MouseActionLeft) << r << r << 0.0 << QPointF(0, 25) << QPointF(95, 30) << kLargePhoto
            << QRectF(92, 0, 8, 50);
        QTest::newRow("left edge to -20")
            << int(MouseActionLeft) << r << r << 0.0 << QPointF(0, 25) << QPointF(-20, 30) << kLargePhoto
            << QRectF(-20, 0, 120, 50);
        QTest::newRow("right edge to 3") << int(MouseActionRight) << r << r << 0.0 << QPointF(100, 25)
                                         << QPointF(3, 25) << kLargePhoto << QRectF(0, 0, 8, 50);
        QTest::newRow("bottom edge to 45") << int(MouseActionBottom) << r << r << 0.0 << QPointF(50, 0)
                                           << QPointF(50, 45) << kLargePhoto << QRectF(0, 42, 100, 8);
        // At exactly 90 and 180 degrees the pointer is read in unturned terms, against the
        // turned corners: at 180 the top-left corner lies at (100, 0).
        QTest::newRow("right edge at 180") << int(MouseActionRight) << r << r << 180.0 << QPointF(0, 25)
                                           << QPointF(150, 25) << kLargePhoto << QRectF(0, 0, 150, 50);
        QTest::newRow("right edge at 180, limited") << int(MouseActionRight) << r << r << 180.0 << QPointF(0, 25)
                                                    << QPointF(60, 25) << kLargePhoto << QRectF(0, 0, 108, 50);
        QTest::newRow("top edge at 90") << int(MouseActionTop) << r << r << 90.0 << QPointF(25, 50)
                                        << QPointF(40, 80) << kLargePhoto << QRectF(0, 0, 100, 80);
        QTest::newRow("top edge at 90, limited") << int(MouseActionTop) << r << r << 90.0 << QPointF(25, 50)
                                                 << QPointF(40, -40) << kLargePhoto << QRectF(0, -17, 100, 17);
        QTest::newRow("top edge at -90, limited") << int(MouseActionTop) << r << r << -90.0 << QPointF(75, 0)
                                                  << QPointF(40, 80) << kLargePhoto << QRectF(0, 0, 100, 83);

        // 45 degrees: the left edge's midpoint M = (14.6447, -10.3553) stays.
        const QPointF mid = turnedPoint(r, 45.0, 0.0, 0.5);
        const QPointF rightHandle = turnedPoint(r, 45.0, 1.0, 0.5);
        QTest::newRow("right edge at 45 to width 120")
            << int(MouseActionRight) << r << r << 45.0 << rightHandle << mid + turnedVector(45.0, 120, 0)
            << kLargePhoto << QRectF(-2.92893219, 7.07106781, 120, 50);
        QTest::newRow("right edge at 45 beyond the left edge")
            << int(MouseActionRight) << r << r << 45.0 << rightHandle << mid + turnedVector(45.0, -20, 5)
            << kLargePhoto << QRectF(mid + turnedVector(45.0, 4, 0) - QPointF(4, 25), QSizeF(8, 50));

        QTest::newRow("move") << int(MouseActionMove) << r << QRectF(3, 3, 100, 50) << 30.0 << QPointF(10, 10)
                              << QPointF(20, 5) << kLargePhoto << QRectF(10, -5, 100, 50);
        const QRectF square(0, 0, 50, 50);
        QTest::newRow("moved off to the right") << int(MouseActionMove) << square << square << 0.0 << QPointF(25, 25)
                                                << QPointF(925, 125) << photo << QRectF(796, 100, 50, 50);
        QTest::newRow("moved off to the upper left")
            << int(MouseActionMove) << square << square << 0.0 << QPointF(25, 25) << QPointF(-75, 725) << photo
            << QRectF(-46, 596, 50, 50);
        QTest::newRow("still overlapping") << int(MouseActionMove) << square << square << 0.0 << QPointF(25, 25)
                                           << QPointF(805, 125) << photo << QRectF(780, 100, 50, 50);
        QTest::newRow("touching counts as off") << int(MouseActionMove) << square << square << 0.0
                                                << QPointF(25, 25) << QPointF(825, 125) << photo
                                                << QRectF(796, 100, 50, 50);
        QTest::newRow("photo without area") << int(MouseActionMove) << square << square << 0.0 << QPointF(25, 25)
                                            << QPointF(125, 125) << QRectF() << QRectF(-4, -4, 50, 50);
    }
    void dragGivesExactRectangle()
    {
        QFETCH(int, action);
        QFETCH(QRectF, rectAtPress);
        QFETCH(QRectF, current);
        QFETCH(double, degree);
        QFETCH(QPointF, pressPoint);
        QFETCH(QPointF, point);
        QFETCH(QRectF, photoRect);
        QFETCH(QRectF, expected);

        const std::optional<LMMouseEditGeometry::Result> result = LMMouseEditGeometry::drag(
            Press{action, pressPoint, rectAtPress}, current, degree, point, photoRect);
        QVERIFY(result.has_value());
        QVERIFY2(fuzzyEqual(result->rect, expected, 1e-8), describe(result->rect).constData());
        QVERIFY(!result->degree.has_value());
    }

    void moveInStepsKeepsTheOffsetFromThePress()
    {
        const Press press{MouseActionMove, QPointF(10, 10), QRectF(200, 100, 60, 30)};
        QRectF current = press.rectAtPress;
        for (const QPointF &p : {QPointF(13, 9), QPointF(17.5, 6), QPointF(11, 12), QPointF(20, 5)}) {
            const std::optional<LMMouseEditGeometry::Result> result
                = LMMouseEditGeometry::drag(press, current, 0.0, p, kLargePhoto);
            QVERIFY(result.has_value());
            current = result->rect;
        }
        QCOMPARE(current, QRectF(210, 95, 60, 30));
    }

    // Above the minimum size the fixed corner stays and the dragged one reaches the
    // pointer, whatever the angle.
    void cornerResizeKeepsTheOppositeCorner_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("degree");

        const QList<double> angles = {30.0, 135.0, -60.5, 180.0};
        for (double degree : angles) {
            const QByteArray at = " at " + QByteArray::number(degree);
            QTest::newRow("top-left" + at) << int(MouseActionTopLeft) << degree;
            QTest::newRow("bottom-left" + at) << int(MouseActionBottomLeft) << degree;
            QTest::newRow("top-right" + at) << int(MouseActionTopRight) << degree;
            QTest::newRow("bottom-right" + at) << int(MouseActionBottomRight) << degree;
        }
    }
    void cornerResizeKeepsTheOppositeCorner()
    {
        QFETCH(int, action);
        QFETCH(double, degree);

        // The dragged corner in unturned fractions of the rectangle; the fixed one opposite.
        const double fx = action == MouseActionTopRight || action == MouseActionBottomRight ? 1.0 : 0.0;
        const double fy = action == MouseActionTopLeft || action == MouseActionTopRight ? 1.0 : 0.0;
        const QRectF rect(10, 20, 100, 50);
        const QPointF fixed = turnedPoint(rect, degree, 1.0 - fx, 1.0 - fy);
        const QPointF target = fixed + turnedVector(degree, fx > 0 ? 120 : -120, fy > 0 ? 70 : -70);

        const QRectF resized = LMMouseEditGeometry::cornerResize(action, rect, degree, target);
        QVERIFY2(fuzzyEqual(QPointF(resized.width(), resized.height()), QPointF(120, 70), 1e-9), describe(resized).constData());
        QVERIFY(fuzzyEqual(turnedPoint(resized, degree, 1.0 - fx, 1.0 - fy), fixed, 1e-9));
        QVERIFY(fuzzyEqual(turnedPoint(resized, degree, fx, fy), target, 1e-9));
    }

    // Kept proportions: the corner goes as far as the pointer along the axis it is farther
    // out on, the opposite corner stays; across the fixed corner the rectangle flips over.
    void proportionalCornerResizeKeepsTheRatio_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("degree");
        QTest::addColumn<QPointF>("reach");  // pointer from the fixed corner, own axes
        QTest::addColumn<QPointF>("size");
        QTest::addColumn<QPointF>("corner"); // dragged corner from the fixed one, own axes

        QTest::newRow("top-right, wider pull") << int(MouseActionTopRight) << 0.0 << QPointF(300, 60)
                                               << QPointF(300, 150) << QPointF(300, 150);
        QTest::newRow("top-right, taller pull at 30") << int(MouseActionTopRight) << 30.0 << QPointF(100, 120)
                                                      << QPointF(240, 120) << QPointF(240, 120);
        QTest::newRow("bottom-left at -60.5") << int(MouseActionBottomLeft) << -60.5 << QPointF(-150, -20)
                                              << QPointF(150, 75) << QPointF(-150, -75);
        QTest::newRow("top-left at 135, across the fixed corner") << int(MouseActionTopLeft) << 135.0
                                                                  << QPointF(40, -10) << QPointF(40, 20)
                                                                  << QPointF(40, -20);
        QTest::newRow("bottom-right onto the fixed corner: the minimum") << int(MouseActionBottomRight) << 10.0
                                                                         << QPointF(0, 0) << QPointF(16, 8)
                                                                         << QPointF(16, -8);
    }
    void proportionalCornerResizeKeepsTheRatio()
    {
        QFETCH(int, action);
        QFETCH(double, degree);
        QFETCH(QPointF, reach);
        QFETCH(QPointF, size);
        QFETCH(QPointF, corner);

        const double fx = action == MouseActionTopRight || action == MouseActionBottomRight ? 1.0 : 0.0;
        const double fy = action == MouseActionTopLeft || action == MouseActionTopRight ? 1.0 : 0.0;
        const QRectF rect(10, 20, 200, 100);
        const QPointF fixed = turnedPoint(rect, degree, 1.0 - fx, 1.0 - fy);
        const QPointF target = fixed + turnedVector(degree, reach.x(), reach.y());
        const std::optional<LMMouseEditGeometry::Result> result = LMMouseEditGeometry::drag(
            Press{action, target, rect, true}, rect, degree, target, kLargePhoto);
        QVERIFY(result);
        const QRectF &resized = result->rect;
        QVERIFY2(fuzzyEqual(QPointF(resized.width(), resized.height()), size, 1e-9), describe(resized).constData());
        const QPointF expectedCorner = fixed + turnedVector(degree, corner.x(), corner.y());
        // The corners of the result, turned with it: one is the fixed corner, the opposite one
        // the dragged corner.
        const QList<QPointF> corners = {turnedPoint(resized, degree, 0, 0), turnedPoint(resized, degree, 1, 0),
                                        turnedPoint(resized, degree, 0, 1), turnedPoint(resized, degree, 1, 1)};
        const auto has = [&corners](const QPointF &p) {
            return std::any_of(corners.cbegin(), corners.cend(), [&](const QPointF &c) { return fuzzyEqual(c, p, 1e-9); });
        };
        QVERIFY(has(fixed));
        QVERIFY(has(expectedCorner));
        // Freed, the same pointer sets both sides on their own.
        const std::optional<LMMouseEditGeometry::Result> freed = LMMouseEditGeometry::drag(
            Press{action, target, rect, false}, rect, degree, target, kLargePhoto);
        QVERIFY(freed);
        QCOMPARE(freed->rect, LMMouseEditGeometry::cornerResize(action, rect, degree, target));
    }

    void proportionalCornerResizeWithoutAreaIsFree()
    {
        const QRectF flat(0, 0, 100, 0);
        const QPointF p(150, 40);
        QCOMPARE(LMMouseEditGeometry::proportionalCornerResize(MouseActionTopRight, flat, 0.0, p, flat.size()),
                 LMMouseEditGeometry::cornerResize(MouseActionTopRight, flat, 0.0, p));
    }

    // Off the axes the edge opposite the dragged one stays, and the other size is kept.
    void turnedEdgeResizeKeepsTheOppositeEdge_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("degree");
        QTest::addColumn<double>("reach");
        QTest::addColumn<double>("size");

        QTest::newRow("top at 30") << int(MouseActionTop) << 30.0 << 80.0 << 80.0;
        QTest::newRow("bottom at -120") << int(MouseActionBottom) << -120.0 << 65.0 << 65.0;
        QTest::newRow("left at 170") << int(MouseActionLeft) << 170.0 << 30.5 << 30.5;
        QTest::newRow("left at 10, on the fixed edge") << int(MouseActionLeft) << 10.0 << 0.0 << 8.0;
        QTest::newRow("bottom at 89.5, just short of the minimum") << int(MouseActionBottom) << 89.5 << 6.0 << 8.0;
    }
    void turnedEdgeResizeKeepsTheOppositeEdge()
    {
        QFETCH(int, action);
        QFETCH(double, degree);
        QFETCH(double, reach);
        QFETCH(double, size);

        const bool width = action == MouseActionLeft || action == MouseActionRight;
        // The fixed edge's midpoint and the dragged handle, in unturned fractions.
        const QPointF fixedMid = action == MouseActionLeft ? QPointF(1, 0.5)
            : action == MouseActionRight                   ? QPointF(0, 0.5)
            : action == MouseActionTop                     ? QPointF(0.5, 0)
                                                           : QPointF(0.5, 1);
        const QPointF handle = QPointF(1, 1) - fixedMid;
        const QRectF rect(10, 20, 100, 50);
        const QPointF mid = turnedPoint(rect, degree, fixedMid.x(), fixedMid.y());
        const QPointF away = (handle - fixedMid) * reach;
        const QPointF target = mid + turnedVector(degree, away.x() + (width ? 0 : 7), away.y() + (width ? 7 : 0));
        const Press press{action, turnedPoint(rect, degree, handle.x(), handle.y()), rect};

        const QRectF resized = LMMouseEditGeometry::edgeResize(press, rect, degree, target);
        QVERIFY2(std::abs((width ? resized.width() : resized.height()) - size) < 1e-9, describe(resized).constData());
        QCOMPARE(width ? resized.height() : resized.width(), width ? 50.0 : 100.0);
        QVERIFY(fuzzyEqual(turnedPoint(resized, degree, fixedMid.x(), fixedMid.y()), mid, 1e-9));
    }

    void knobPointsAtThePointer_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("degree");

        const QRectF r(0, 0, 100, 50); // centre (50, 25)
        QTest::newRow("straight right") << r << QPointF(150, 25) << -90.0;
        QTest::newRow("straight left") << r << QPointF(-50, 25) << 90.0;
        QTest::newRow("straight below") << r << QPointF(50, -75) << 180.0;
        QTest::newRow("up and right") << r << QPointF(60, 35) << -45.0;
        QTest::newRow("no height: still from straight up") << QRectF(0, 25, 100, 0) << QPointF(-50, 25) << 90.0;
    }
    void knobPointsAtThePointer()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, point);
        QFETCH(double, degree);

        // The angle is absolute: the watermark's old angle plays no part.
        const std::optional<LMMouseEditGeometry::Result> result = LMMouseEditGeometry::drag(
            Press{MouseActionRotate, rect.center(), rect}, rect, 33.0, point, kLargePhoto);
        QVERIFY(result.has_value());
        QVERIFY(result->degree.has_value());
        QVERIFY2(std::abs(*result->degree - degree) < 1e-9, QByteArray::number(*result->degree, 'g', 17).constData());
        QCOMPARE(result->rect, rect);
    }

    // The drags that could divide by zero: each leaves the watermark alone or gives
    // finite numbers with at least the minimum size on the changed axis.
    void noNonNumbers_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("degree");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QRectF>("photoRect");
        QTest::addColumn<bool>("changes");

        const QRectF r(0, 0, 100, 50);
        const QRectF none(10, 10, 0, 0);
        QTest::newRow("knob dragged onto the centre") << int(MouseActionRotate) << r << 20.0 << QPointF(50, 25)
                                                      << kLargePhoto << false;
        QTest::newRow("no action") << int(MouseActionNone) << r << 0.0 << QPointF(70, 70) << kLargePhoto << false;
        QTest::newRow("action out of range") << 11 << r << 0.0 << QPointF(70, 70) << kLargePhoto << false;
        QTest::newRow("corner of a watermark without size")
            << int(MouseActionTopRight) << none << 30.0 << QPointF(10, 10) << kLargePhoto << true;
        QTest::newRow("turned edge of a watermark without size")
            << int(MouseActionRight) << none << 30.0 << QPointF(40, 20) << kLargePhoto << true;
        QTest::newRow("turned edge onto its own fixed edge")
            << int(MouseActionTop) << none << 30.0 << QPointF(10, 10) << kLargePhoto << true;
        QTest::newRow("edge at 270 degrees: an upright fixed edge")
            << int(MouseActionLeft) << r << 270.0 << QPointF(40, 20) << kLargePhoto << true;
        QTest::newRow("resize on a photo without area")
            << int(MouseActionBottomLeft) << r << 0.0 << QPointF(40, 20) << QRectF() << true;
    }
    void noNonNumbers()
    {
        QFETCH(int, action);
        QFETCH(QRectF, rect);
        QFETCH(double, degree);
        QFETCH(QPointF, point);
        QFETCH(QRectF, photoRect);
        QFETCH(bool, changes);

        const Press press{action, rect.center() + QPointF(1, 1), rect};
        const std::optional<LMMouseEditGeometry::Result> result
            = LMMouseEditGeometry::drag(press, rect, degree, point, photoRect);
        QCOMPARE(result.has_value(), changes);
        if (!result)
            return;
        QVERIFY2(LMCanvasGeometry::isFinite(result->rect), describe(result->rect).constData());
        const bool widthChanges = action != MouseActionTop && action != MouseActionBottom;
        const bool heightChanges = action != MouseActionLeft && action != MouseActionRight;
        QVERIFY(!widthChanges || result->rect.width() >= LMMouseEditGeometry::kMinimumSize);
        QVERIFY(!heightChanges || result->rect.height() >= LMMouseEditGeometry::kMinimumSize);
    }

    void rubberBandSpansPressAndPointer()
    {
        QCOMPARE(LMMouseEditGeometry::rubberBand(QPointF(40, 10), QPointF(10, 50)), QRectF(10, 10, 30, 40));
        // No minimum size and no pulling back onto the photo.
        QCOMPARE(LMMouseEditGeometry::rubberBand(QPointF(-900, 5), QPointF(-899, 5)), QRectF(-900, 5, 1, 0));
    }
};

LM_REGISTER_TEST(TestMouseEditGeometry);
#include "tst_mouseeditgeometry.moc"
