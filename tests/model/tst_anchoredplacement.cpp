#include "LMApplyToAll.h"
#include "LMComposeFixture.h"
#include "LMKeyedArchive.h"
#include "LMPhotoDocument.h"
#include "LMPhotoSnapshot.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTemplateApplication.h"
#include "LMTestRegistry.h"
#include "LMTextWaterTemplate.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace ComposeFixture;

namespace {

LMPlacement anchored(int cell, double margin, double size)
{
    LMPlacement placement;
    placement.mode = LMPlacement::Mode::Anchored;
    placement.cell = cell;
    placement.marginPercent = margin;
    placement.sizePercent = size;
    return placement;
}

double firstFontSize(const LMTextWatermarkItem &text)
{
    return text.textStorage()->begin().begin().fragment().charFormat().fontPointSize();
}

} // namespace

// Anchored placement: a watermark kept in a cell of the photo at a margin and a width
// relative to the photo's short edge, on photos of every orientation.
class TestAnchoredPlacement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rectangleOfEachCell_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QSizeF>("photo");
        QTest::addColumn<QRectF>("expected");
        // Short edge 400: margin 12, width 80, height 40 (aspect 0.5); y upward.
        QTest::newRow("bottom right, landscape") << 8 << QSizeF(600, 400) << QRectF(508, 12, 80, 40);
        QTest::newRow("top left, landscape") << 0 << QSizeF(600, 400) << QRectF(12, 348, 80, 40);
        QTest::newRow("centre, portrait") << 4 << QSizeF(400, 600) << QRectF(160, 280, 80, 40);
        QTest::newRow("top middle, portrait") << 1 << QSizeF(400, 600) << QRectF(160, 548, 80, 40);
        QTest::newRow("middle right, square") << 5 << QSizeF(400, 400) << QRectF(308, 180, 80, 40);
    }
    void rectangleOfEachCell()
    {
        QFETCH(int, cell);
        QFETCH(QSizeF, photo);
        QFETCH(QRectF, expected);
        QCOMPARE(anchored(cell, 3.0, 20.0).rectOn(photo, 0.5), expected);
        const LMPlacement fitted = LMPlacement::fittedTo(expected, photo);
        QCOMPARE(fitted.cell, cell);
        QCOMPARE(fitted.sizePercent, 20.0);
        QCOMPARE(fitted.marginPercent, cell == 4 ? 0.0 : 3.0);
    }

    // Landscape, portrait and square photos in one batch: on every composed output the
    // mark's box lies 3 % of the short edge from the right and bottom edges and is 20 %
    // of the short edge wide, within a pixel.
    void applyToAllPutsTheMarkAtTheSameRelativePlace()
    {
        LMPhotoDocument document;
        const QList<QSize> sizes{QSize(900, 600), QSize(600, 900), QSize(700, 700), QSize(1200, 500)};
        for (const QSize &size : sizes)
            document.appendPhotos({LMImageItemDataItem::initWithPathFile(
                writePhoto(m_dir, QStringLiteral("p%1x%2.png").arg(size.width()).arg(size.height()), size))});
        const auto reference = document.photo(0);
        document.insertWatermark(reference, 0, pictureMark(QRectF(10, 10, 120, 60), solidPicture(QSize(8, 4), Qt::red)));
        QVERIFY(document.setWatermarkValue(reference, 0, LMWatermarkProperty::Placement, anchored(8, 0, 1)));
        QVERIFY(document.setWatermarkValue(reference, 0, LMWatermarkProperty::Placement, anchored(8, 3.0, 20.0)));
        QVERIFY(LMApplyToAll::apply(document, reference));

        for (qint64 i = 0; i < document.count(); ++i) {
            const auto photo = document.photo(i);
            const QImage composed = photo->snapshotForSave().composeForSave();
            const double edge = std::min(composed.width(), composed.height());
            const QRect ink = inkInPhoto(composed, Qt::white);
            const QString where = QStringLiteral("photo %1: ink %2,%3 %4x%5")
                                      .arg(i).arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height());
            QVERIFY2(std::abs(composed.width() - (ink.x() + ink.width()) - 0.03 * edge) <= 1.0, qPrintable(where));
            QVERIFY2(std::abs(ink.y() - 0.03 * edge) <= 1.0, qPrintable(where));
            QVERIFY2(std::abs(ink.width() - 0.2 * edge) <= 1.0, qPrintable(where));
            QVERIFY2(std::abs(ink.height() - 0.1 * edge) <= 1.0, qPrintable(where));
        }
    }

    // A text anchored at 20 % on a photo twice as large is twice as wide with twice the
    // font size and shadow; a stored template places it the same way.
    void anchoredTextScalesItsContent()
    {
        auto text = textMark(QRectF(0, 0, 100, 40), QStringLiteral("Tessivo"), 20.0, Qt::black,
                             shadow(Qt::black, QSizeF(2, -2), 3.0));
        text->setPlacement(anchored(6, 5.0, 20.0));
        const auto copy = std::static_pointer_cast<LMTextWatermarkItem>(text->placedCopy(QSizeF(500, 500), QSizeF(1500, 1000)));
        QVERIFY(copy);
        QCOMPARE(copy->waterInPhotoRect(), QRectF(50, 50, 200, 80));
        QCOMPARE(firstFontSize(*copy), 40.0);
        QCOMPARE(copy->photoShadow().offset, QSizeF(4, -4));
        QCOMPARE(copy->photoShadow().blurRadius, 6.0);
        QCOMPARE(copy->placement(), text->placement());

        const auto photo = LMImageItemDataItem::initWithPathFile(writePhoto(m_dir, QStringLiteral("t.png"), QSize(1500, 1000)));
        const auto placed = LMTemplateApplication::placedTextTemplate(LMTextWaterTemplate{text, QSizeF(500, 500)}, *photo);
        QVERIFY(placed);
        QCOMPARE(placed->waterInPhotoRect(), QRectF(50, 50, 200, 80));
    }

    // Moving an anchored mark refits its placement; undo takes both back. Changing the
    // placement moves the mark on its own photo.
    void movingRefitsAndPlacementMoves()
    {
        LMPhotoDocument document;
        document.appendPhotos({LMImageItemDataItem::initWithPathFile(writePhoto(m_dir, QStringLiteral("m.png"), QSize(1000, 500)))});
        const auto photo = document.photo(0);
        document.insertWatermark(photo, 0, pictureMark(QRectF(900, 10, 50, 25), solidPicture(QSize(2, 1), Qt::red)));
        QVERIFY(document.setWatermarkValue(photo, 0, LMWatermarkProperty::Placement, anchored(0, 0, 1)));
        const auto mark = photo->arrWaterObj()[0];
        // Turning anchoring on fits the placement to where the mark lies.
        QCOMPARE(mark->placement(), anchored(8, 6.0, 10.0));
        QCOMPARE(mark->waterInPhotoRect(), QRectF(900, 10, 50, 25));

        document.undoStack()->push(new LMSetWatermarkValueCommand(document, photo, 0, LMWatermarkProperty::Rect,
                                                                  QRectF(25, 440, 100, 50)));
        QCOMPARE(mark->placement(), anchored(0, 3.5, 20.0));
        document.undoStack()->undo();
        QCOMPARE(mark->placement(), anchored(8, 6.0, 10.0));

        QVERIFY(document.setWatermarkValue(photo, 0, LMWatermarkProperty::Placement, anchored(2, 2.0, 40.0)));
        QCOMPARE(mark->waterInPhotoRect(), QRectF(790, 390, 200, 100));
    }

    // The placement is archived; an archive written before it existed decodes as Scaled.
    void archiveKeepsPlacementAndReadsOldEntries()
    {
        auto text = textMark(QRectF(1, 2, 30, 40), QStringLiteral("a"));
        text->setPlacement(anchored(3, 4.5, 33.0));
        const auto again = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(
            LMKeyedArchiver::archivedDataWithRootObject(*text));
        QVERIFY(again);
        QCOMPARE(again->placement(), text->placement());

        LMKeyedArchiver old;
        old.encodeObjectWith(LMKeyedArchiveFormat::kRootKey, LMTextWatermarkItem::kArchiveClassName,
                             [](LMKeyedArchiver &c) { c.encodeRect(kLMWaterInPhotoRect, QRectF(1, 2, 3, 4)); });
        const auto decoded = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(old.encodedData());
        QVERIFY(decoded);
        QCOMPARE(decoded->placement(), LMPlacement());
        QCOMPARE(decoded->waterInPhotoRect(), QRectF(1, 2, 3, 4));
    }
};

LM_REGISTER_TEST(TestAnchoredPlacement);
#include "tst_anchoredplacement.moc"
