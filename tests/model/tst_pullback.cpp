/*
 * Checks that a rectangle lying wholly off a photo is moved back just far enough to overlap it by
 * 4 units, with its size kept, while one that already overlaps stays put.
 */
#include "LMWatermarkScaling.h"
#include "LMTestRegistry.h"

#include <QTest>

class TestPullBack : public QObject
{
    Q_OBJECT

private slots:
    void ontoPhoto_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("expected");
        // Photo of 1600 x 1200; y is the bottom edge.
        QTest::newRow("overlapping is left alone") << QRectF(-250, 1100, 300, 200) << QRectF(-250, 1100, 300, 200);
        QTest::newRow("right of the photo") << QRectF(1700, 500, 300, 80) << QRectF(1596, 500, 300, 80);
        // Touching the edge shares no area, so this counts as outside: 1600 - 4 = 1596.
        QTest::newRow("from the right edge on") << QRectF(1600, 500, 300, 80) << QRectF(1596, 500, 300, 80);
        // The right edge must reach 4: 4 - 300 = -296.
        QTest::newRow("left of the photo") << QRectF(-400, 500, 300, 80) << QRectF(-296, 500, 300, 80);
        QTest::newRow("above the photo") << QRectF(100, 1300, 300, 80) << QRectF(100, 1196, 300, 80);
        QTest::newRow("below the photo") << QRectF(100, -200, 300, 80) << QRectF(100, -76, 300, 80);
        QTest::newRow("below and to the left") << QRectF(-900, -900, 300, 80) << QRectF(-296, -76, 300, 80);
        // From -40 to 40 the heights overlap, so only x moves.
        QTest::newRow("beside, within the height") << QRectF(2000, -40, 300, 80) << QRectF(1596, -40, 300, 80);
    }
    void ontoPhoto()
    {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, expected);
        QCOMPARE(LMWatermarkScaling::pullBack(rect, QSizeF(1600, 1200)), expected);
    }
};

LM_REGISTER_TEST(TestPullBack);
#include "tst_pullback.moc"
