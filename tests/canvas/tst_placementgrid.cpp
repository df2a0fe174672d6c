#include "LMComposeFixture.h"
#include "LMPlacementGrid.h"
#include "LMRotateTransform.h"
#include "LMTestRegistry.h"
#include "LMWatermarkExtent.h"

#include <QTest>
#include <cmath>

namespace {

// The photo of 1600 x 1200 pixels drawn at half size at (100, 50); the margin is 2 % of
// its short edge.
const QRectF kPhotoRect(100, 50, 800, 600);
const QSizeF kPhotoSize(1600, 1200);
constexpr double kMargin = 24.0;
const QRectF kFrame(250, 300, 400, 200);

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::shared_ptr<LMWatermarkBaseItem> mark(const QString &kind, const QRectF &frame, double degree)
{
    if (kind == QLatin1String("text"))
        return ComposeFixture::textMark(frame, QStringLiteral("Tessivo"), 60.0, Qt::black, ComposeFixture::noShadow(),
                                        degree);
    return ComposeFixture::pictureMark(frame, ComposeFixture::solidPicture(QSize(8, 4), Qt::red), 1.0,
                                       ComposeFixture::noShadow(), degree);
}

// Where the cell's margin lines put the visible bounds, per axis: against the start, centred
// or against the end.
void checkAgainstTheCell(int tag, const QRectF &bounds)
{
    const int column = (tag - 1) % 3;
    const int row = (tag - 1) / 3;
    const double expectedX[] = {kMargin, (kPhotoSize.width() - bounds.width()) / 2,
                                kPhotoSize.width() - kMargin - bounds.width()};
    const double expectedY[] = {kPhotoSize.height() - kMargin - bounds.height(),
                                (kPhotoSize.height() - bounds.height()) / 2, kMargin};
    QVERIFY2(near(bounds.x(), expectedX[column]), qPrintable(describe(bounds)));
    QVERIFY2(near(bounds.y(), expectedY[row]), qPrintable(describe(bounds)));
}

} // namespace

class TestPlacementGrid : public QObject
{
    Q_OBJECT

private slots:
    void unrotatedPictureSitsAMarginInside_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QRectF>("view");
        QTest::addColumn<QRectF>("photo");
        QTest::newRow("1 top left") << 1 << QRectF(112, 538, 200, 100) << QRectF(24, 976, 400, 200);
        QTest::newRow("5 centre") << 5 << QRectF(400, 300, 200, 100) << QRectF(600, 500, 400, 200);
        QTest::newRow("9 bottom right") << 9 << QRectF(688, 62, 200, 100) << QRectF(1176, 24, 400, 200);
    }
    void unrotatedPictureSitsAMarginInside()
    {
        QFETCH(int, tag);
        QFETCH(QRectF, view);
        QFETCH(QRectF, photo);
        const auto picture = mark(QStringLiteral("picture"), kFrame, 0.0);
        const auto placed = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, *picture);
        QVERIFY(placed);
        QVERIFY2(fuzzyEqual(placed->viewRect, view), qPrintable(describe(placed->viewRect)));
        QVERIFY2(fuzzyEqual(placed->photoSpaceRect, photo), qPrintable(describe(placed->photoSpaceRect)));
    }

    // Every cell, for turned pictures and texts: what is seen lies wholly on the photo and
    // touches the cell's margin lines; size and angle stay; the same cell again stays put.
    void visibleBoundsTouchTheCellsMargins_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("degree");
        for (const QString &kind : {QStringLiteral("picture"), QStringLiteral("text")}) {
            for (const double degree : {0.0, 30.0, 45.6, 90.0, -60.0, 135.0, 180.0})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(kind).arg(degree))) << kind << degree;
        }
    }
    void visibleBoundsTouchTheCellsMargins()
    {
        QFETCH(QString, kind);
        QFETCH(double, degree);
        for (int tag = 1; tag <= 9; ++tag) {
            const auto watermark = mark(kind, kFrame, degree);
            const auto placed = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, *watermark);
            QVERIFY(placed);
            QCOMPARE(placed->photoSpaceRect.size(), kFrame.size());
            watermark->setWaterInPhotoRect(placed->photoSpaceRect);
            QCOMPARE(watermark->photoRotDegree(), degree);
            const QRectF bounds = LMWatermarkExtent::visibleBounds(*watermark);
            QVERIFY2(QRectF(QPointF(0, 0), kPhotoSize).contains(bounds),
                     qPrintable(QStringLiteral("tag %1: %2").arg(tag).arg(describe(bounds))));
            checkAgainstTheCell(tag, bounds);
            const auto again = LMPlacementGrid::place(tag, kPhotoRect, kPhotoSize, *watermark);
            QVERIFY(again);
            QVERIFY(fuzzyEqual(again->photoSpaceRect, placed->photoSpaceRect));
        }
    }

    // A short text in a wide frame: its line, not the empty rest of the frame, goes against
    // the right margin, and the frame reaches past the photo.
    void shortTextInAWideFrameIsPlacedByItsLine()
    {
        const auto text = mark(QStringLiteral("text"), QRectF(100, 100, 1400, 100), 0.0);
        const QRectF lineBefore = LMWatermarkExtent::visibleBounds(*text);
        QVERIFY(lineBefore.width() < 500);
        const auto placed = LMPlacementGrid::place(3, kPhotoRect, kPhotoSize, *text);
        QVERIFY(placed);
        text->setWaterInPhotoRect(placed->photoSpaceRect);
        const QRectF line = LMWatermarkExtent::visibleBounds(*text);
        QVERIFY(near(line.right(), kPhotoSize.width() - kMargin));
        QVERIFY(near(line.bottom(), kPhotoSize.height() - kMargin));
        QVERIFY(placed->photoSpaceRect.right() > kPhotoSize.width());
    }

    // Larger than the room between the margins along an axis: centred along it.
    void markLargerThanTheRoomIsCentred()
    {
        const auto picture = mark(QStringLiteral("picture"), QRectF(0, 0, 1580, 100), 0.0);
        const auto placed = LMPlacementGrid::place(1, kPhotoRect, kPhotoSize, *picture);
        QVERIFY(placed);
        QVERIFY2(fuzzyEqual(placed->photoSpaceRect, QRectF(10, 1076, 1580, 100)),
                 qPrintable(describe(placed->photoSpaceRect)));
    }

    void nothingForABadTagOrAPhotoWithoutArea()
    {
        const auto picture = mark(QStringLiteral("picture"), kFrame, 0.0);
        QVERIFY(!LMPlacementGrid::place(0, kPhotoRect, kPhotoSize, *picture));
        QVERIFY(!LMPlacementGrid::place(10, kPhotoRect, kPhotoSize, *picture));
        QVERIFY(!LMPlacementGrid::place(5, QRectF(), kPhotoSize, *picture));
        QVERIFY(!LMPlacementGrid::place(5, kPhotoRect, QSizeF(0, 0), *picture));
    }
};

LM_REGISTER_TEST(TestPlacementGrid);
#include "tst_placementgrid.moc"
