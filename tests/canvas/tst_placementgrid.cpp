#include "LMPlacementGrid.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QTest>

namespace {

// The photo of 1600 x 1200 pixels drawn at half size at (100, 50).
const QRectF kPhotoRect(100, 50, 800, 600);
const QSizeF kPhotoSize(1600, 1200);
const QRectF kWatermark(250, 300, 400, 200);

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x() + 1.0, b.x() + 1.0) && qFuzzyCompare(a.y() + 1.0, b.y() + 1.0)
        && qFuzzyCompare(a.width(), b.width()) && qFuzzyCompare(a.height(), b.height());
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestPlacementGrid : public QObject
{
    Q_OBJECT

private slots:
    void cellsPlaceFlushAgainstThePhoto_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QRectF>("view");
        QTest::addColumn<QRectF>("photo");
        QTest::newRow("1 top left") << 1 << QRectF(100, 550, 200, 100) << QRectF(0, 1000, 400, 200);
        QTest::newRow("5 centre") << 5 << QRectF(400, 300, 200, 100) << QRectF(600, 500, 400, 200);
        QTest::newRow("9 bottom right") << 9 << QRectF(700, 50, 200, 100) << QRectF(1200, 0, 400, 200);
    }
    void cellsPlaceFlushAgainstThePhoto()
    {
        QFETCH(int, tag);
        QFETCH(QRectF, view);
        QFETCH(QRectF, photo);
        const auto placed = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, kWatermark);
        QVERIFY(placed);
        QVERIFY2(fuzzyEqual(placed->viewRect, view), qPrintable(describe(placed->viewRect)));
        QVERIFY2(fuzzyEqual(placed->photoSpaceRect, photo), qPrintable(describe(placed->photoSpaceRect)));
    }

    // Columns left, centre, right; rows top, middle, bottom, in photo space.
    void everyCellByRowAndColumn()
    {
        const double w = kWatermark.width();
        const double h = kWatermark.height();
        const double xs[] = {0.0, (kPhotoSize.width() - w) / 2, kPhotoSize.width() - w};
        const double ys[] = {kPhotoSize.height() - h, (kPhotoSize.height() - h) / 2, 0.0};
        for (int tag = 1; tag <= 9; ++tag) {
            const auto placed = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, kWatermark);
            QVERIFY(placed);
            const QRectF expected(xs[(tag - 1) % 3], ys[(tag - 1) / 3], w, h);
            QVERIFY2(fuzzyEqual(placed->photoSpaceRect, expected),
                     qPrintable(QStringLiteral("tag %1: %2").arg(tag).arg(describe(placed->photoSpaceRect))));
        }
    }

    void sameCellTwiceStaysPut()
    {
        for (int tag = 1; tag <= 9; ++tag) {
            const auto first = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, kWatermark);
            QVERIFY(first);
            const auto second = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, first->photoSpaceRect);
            QVERIFY(second);
            QVERIFY(fuzzyEqual(second->photoSpaceRect, first->photoSpaceRect));
        }
    }

    // The unrotated frame is placed, not the rotated outline's bounds.
    void rotatedWatermarkKeepsItsAngle()
    {
        LMTextWatermarkItem item;
        item.setWaterInPhotoRect(kWatermark);
        item.setPhotoRotDegree(30.0);
        const auto placed = LMPlacementGrid::place(3, kPhotoRect, kPhotoSize, item.waterInPhotoRect());
        QVERIFY(placed);
        item.setWaterInPhotoRect(placed->photoSpaceRect);
        QCOMPARE(item.photoRotDegree(), 30.0);
        const QRectF frame = item.waterInPhotoRect();
        QCOMPARE(frame.size(), kWatermark.size());
        QCOMPARE(frame.x() + frame.width(), kPhotoSize.width());
        QCOMPARE(frame.y() + frame.height(), kPhotoSize.height());
    }

    void nothingForABadTagOrAPhotoWithoutArea()
    {
        QVERIFY(!LMPlacementGrid::place(0, kPhotoRect, kPhotoSize, kWatermark));
        QVERIFY(!LMPlacementGrid::place(10, kPhotoRect, kPhotoSize, kWatermark));
        QVERIFY(!LMPlacementGrid::place(5, QRectF(), kPhotoSize, kWatermark));
        QVERIFY(!LMPlacementGrid::place(5, kPhotoRect, QSizeF(0, 0), kWatermark));
    }
};

LM_REGISTER_TEST(TestPlacementGrid);
#include "tst_placementgrid.moc"
