#include "LMTestRegistry.h"
#include "LMWatermarkHitTest.h"

#include <QTest>

using Target = LMWatermarkHitTest::Target;

// Which watermark and which of its ten shapes lie under a point, turned with it.
class TestWatermarkHitTest : public QObject
{
    Q_OBJECT

private slots:
    void shapeUnderPoint_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("degree");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("action");

        const QRectF r(0, 0, 100, 20);
        QTest::newRow("knob, 9 above the top midpoint") << r << 0.0 << QPointF(50, 29) << int(MouseActionRotate);
        QTest::newRow("top-left handle") << r << 0.0 << QPointF(0, 20) << int(MouseActionTopLeft);
        QTest::newRow("left handle") << r << 0.0 << QPointF(0, 10) << int(MouseActionLeft);
        QTest::newRow("bottom-left handle") << r << 0.0 << QPointF(0, 0) << int(MouseActionBottomLeft);
        QTest::newRow("top handle") << r << 0.0 << QPointF(50, 20) << int(MouseActionTop);
        QTest::newRow("top-right handle") << r << 0.0 << QPointF(100, 20) << int(MouseActionTopRight);
        QTest::newRow("right handle") << r << 0.0 << QPointF(100, 10) << int(MouseActionRight);
        QTest::newRow("bottom-right handle") << r << 0.0 << QPointF(100, 0) << int(MouseActionBottomRight);
        QTest::newRow("bottom handle") << r << 0.0 << QPointF(50, 0) << int(MouseActionBottom);
        QTest::newRow("body") << r << 0.0 << QPointF(30, 10) << int(MouseActionMove);
        QTest::newRow("2 outside a corner, within 3 of it")
            << r << 0.0 << QPointF(-2, -1) << int(MouseActionBottomLeft);
        QTest::newRow("4 outside a corner") << r << 0.0 << QPointF(-4, 0) << int(MouseActionNone);
        QTest::newRow("between the top edge and the knob") << r << 0.0 << QPointF(50, 24.5) << int(MouseActionNone);
        // Handle before body: the left handle reaches 3 into the body.
        QTest::newRow("handle overlapping the body") << r << 0.0 << QPointF(2, 10) << int(MouseActionLeft);
        // Narrower than a handle: top-left and top circles overlap; the earlier wins.
        QTest::newRow("top-left before top") << QRectF(0, 0, 4, 20) << 0.0 << QPointF(1, 20)
                                             << int(MouseActionTopLeft);
        // Turned by 90 degrees about (50, 10): the knob moves to the left of the centre.
        QTest::newRow("90 degrees, knob at (31, 10)") << r << 90.0 << QPointF(31, 10) << int(MouseActionRotate);
        QTest::newRow("90 degrees, inside the unturned rectangle only")
            << r << 90.0 << QPointF(90, 10) << int(MouseActionNone);
        QTest::newRow("90 degrees, top-right handle at (40, 60)")
            << r << 90.0 << QPointF(40, 60) << int(MouseActionTopRight);
        // The turned corner lies over 3 from where 0 or 1 degree would put it.
        QTest::newRow("fractional angle keeps its fraction")
            << QRectF(0, 0, 1000, 20) << 0.6 << QPointF(999.87, 25.24) << int(MouseActionTopRight);
    }
    void shapeUnderPoint()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, degree);
        QFETCH(QPointF, point);
        QFETCH(int, action);

        QCOMPARE(int(LMWatermarkHitTest::mouseActionAt({rect, degree}, point)), action);
        const qint64 index = LMWatermarkHitTest::indexOfPointInWaterRect({{rect, degree}}, point);
        QCOMPARE(index, action == MouseActionNone ? -1 : 0);
    }

    void topmostWatermarkWins()
    {
        const QList<Target> targets = {{QRectF(0, 0, 100, 100), 0.0}, {QRectF(50, 50, 100, 100), 0.0}};
        QCOMPARE(LMWatermarkHitTest::indexOfPointInWaterRect(targets, QPointF(75, 75)), 1);
        QCOMPARE(LMWatermarkHitTest::indexOfPointInWaterRect(targets, QPointF(25, 25)), 0);
        // The lower one's knob lies over the upper one's body: the body on top wins.
        QCOMPARE(LMWatermarkHitTest::indexOfPointInWaterRect(targets, QPointF(50, 109)), 1);
        QCOMPARE(LMWatermarkHitTest::indexOfPointInWaterRect(targets, QPointF(300, 300)), -1);
        QCOMPARE(LMWatermarkHitTest::indexOfPointInWaterRect({}, QPointF(0, 0)), -1);
    }

    void shapeNumbersOutOfRangeGiveEmptyPaths_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("-1") << -1;
        QTest::newRow("10, no action") << int(MouseActionNone);
        QTest::newRow("11") << 11;
    }
    void shapeNumbersOutOfRangeGiveEmptyPaths()
    {
        QFETCH(int, type);
        const QRectF rect(0, 0, 100, 20);
        const QPainterPath path = LMWatermarkHitTest::bezierPathWithActionType(type, rect);
        QVERIFY(path.isEmpty());
        QVERIFY(!path.contains(QPointF(50, 10)));
        QVERIFY(!LMWatermarkHitTest::turnedShape(type, {rect, 30.0}).contains(rect.center()));
    }
};

LM_REGISTER_TEST(TestWatermarkHitTest);
#include "tst_watermarkhittest.moc"
