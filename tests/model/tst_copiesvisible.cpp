#include "LMApplyToAll.h"
#include "LMComposeFixture.h"
#include "LMComposer.h"
#include "LMPhotoDocument.h"
#include "LMRotateTransform.h"
#include "LMTemplateApplication.h"
#include "LMTestRegistry.h"
#include "LMTextWaterTemplate.h"
#include "LMTextWatermarkItem.h"
#include "LMWatermarkScaling.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace ComposeFixture;

// Copies placed by Apply to All or a template stay wholly on photos of other sizes and
// orientations, turned as they are: moved inside, and scaled down with their text when
// larger than the photo.
class TestCopiesVisible : public QObject
{
    Q_OBJECT

    static constexpr QSize kReferenceSize{600, 400};
    // In the middle of the reference, turned by 30 degrees.
    static constexpr QRectF kTextRect{180, 170, 240, 60};
    static constexpr double kFontSize = 36.0;
    QTemporaryDir m_dir;

    static QRectF turnedBounds(const LMWatermarkBaseItem &mark)
    {
        const QRectF rect = mark.waterInPhotoRect();
        return lmRotateTransform(rect, mark.photoRotDegree()).mapRect(rect);
    }

    static double fontSize(const LMWatermarkBaseItem &mark)
    {
        const QTextDocument *doc = static_cast<const LMTextWatermarkItem &>(mark).textStorage();
        return doc->begin().begin().fragment().charFormat().fontPointSize();
    }

    static void verifyWhollyOn(const LMWatermarkBaseItem &mark, const QSize &photo)
    {
        const QRectF bounds = turnedBounds(mark);
        const double e = 1e-6;
        QVERIFY2(bounds.left() >= -e && bounds.bottom() >= -e && bounds.right() <= photo.width() + e
                     && bounds.top() <= photo.height() + e,
                 qPrintable(QStringLiteral("bounds %1,%2 %3x%4 on %5x%6")
                                .arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())
                                .arg(photo.width()).arg(photo.height())));
    }

    // The photo composed: all its ink lies off the photo's edges, so nothing is cut.
    void verifyInkInside(const LMImageItemDataItem &photo, const QSize &size)
    {
        QImage target(size, QImage::Format_RGB32);
        target.fill(Qt::white);
        LMComposer::compose(target, photo.snapshotForSave());
        const QRect ink = inkInPhoto(target, Qt::white, 60);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() > 0 && ink.top() > 0 && ink.right() < size.width() - 1 && ink.bottom() < size.height() - 1,
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void applyToAllKeepsCopiesOnThePhoto_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scaledDown");
        QTest::newRow("landscape, a fifth") << QSize(120, 80) << true;
        QTest::newRow("4:3, smaller") << QSize(80, 60) << true;
        QTest::newRow("portrait") << QSize(120, 160) << true;
        QTest::newRow("large portrait") << QSize(400, 600) << false;
        QTest::newRow("wide strip") << QSize(900, 120) << true;
    }
    void applyToAllKeepsCopiesOnThePhoto()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scaledDown);
        LMPhotoDocument document;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        document.appendPhotos({LMImageItemDataItem::initWithPathFile(
                                   writeTgaPhoto(m_dir, tag + QStringLiteral("-ref.tga"), kReferenceSize)),
                               LMImageItemDataItem::initWithPathFile(
                                   writeTgaPhoto(m_dir, tag + QStringLiteral(".tga"), size))});
        const std::shared_ptr<LMImageItemDataItem> reference = document.photo(0);
        document.insertWatermark(reference, 0,
                                 textMark(kTextRect, QStringLiteral("Sample 2"), kFontSize, Qt::black, noShadow(), 30.0));
        document.insertWatermark(reference, 1,
                                 pictureMark(QRectF(20, 20, 560, 360), solidPicture(QSize(4, 4), Qt::red), 1.0,
                                             noShadow(), -15.0));
        QVERIFY(LMApplyToAll::apply(document, reference));

        const LMWatermarkList &copies = document.photo(1)->arrWaterObj();
        QCOMPARE(copies.size(), 2);
        for (const std::shared_ptr<LMWatermarkBaseItem> &copy : copies) {
            verifyWhollyOn(*copy, size);
            QCOMPARE(copy->photoRotDegree(), document.photo(0)->arrWaterObj().at(copies.indexOf(copy))->photoRotDegree());
        }
        const LMWatermarkBaseItem &text = *copies.at(0);
        QCOMPARE(fontSize(text) < kFontSize, scaledDown);
        if (!scaledDown)
            QCOMPARE(text.waterInPhotoRect().size(), kTextRect.size());
        // A scaled frame keeps its proportions.
        QVERIFY(qAbs(text.waterInPhotoRect().width() / text.waterInPhotoRect().height() - 4.0) < 1e-9);
        // The reference is left as it was.
        QCOMPARE(reference->arrWaterObj().at(0)->waterInPhotoRect(), kTextRect);
        QCOMPARE(fontSize(*reference->arrWaterObj().at(0)), kFontSize);

        // Composed alone, the whole text is drawn inside the photo.
        document.removeWatermark(document.photo(1), 1);
        verifyInkInside(*document.photo(1), size);
    }

    void templateKeepsItsCopyOnThePhoto()
    {
        LMPhotoDocument document;
        const QSize size(100, 140);
        document.appendPhotos({LMImageItemDataItem::initWithPathFile(writeTgaPhoto(m_dir, QStringLiteral("t.tga"), size))});
        LMTextWaterTemplate entry;
        entry.item = textMark(QRectF(5000, 3500, 900, 200), QStringLiteral("Corner"), 144.0, Qt::black, noShadow(), 45.0);
        entry.photoSize = QSizeF(6000, 4000);
        QCOMPARE(LMTemplateApplication::applyTextTemplate(document, document.photo(0), entry), 0);
        const LMWatermarkBaseItem &copy = *document.photo(0)->arrWaterObj().at(0);
        verifyWhollyOn(copy, size);
        QVERIFY(fontSize(copy) < 144.0);
        verifyInkInside(*document.photo(0), size);
        // The template keeps its own size.
        QCOMPARE(fontSize(*entry.item), 144.0);
    }

    void keptVisible_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("degree");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<double>("scale");
        // Photo of 1000 x 500.
        QTest::newRow("inside stays") << QRectF(100, 100, 200, 50) << 0.0 << QRectF(100, 100, 200, 50) << 1.0;
        QTest::newRow("past the right edge") << QRectF(900, 100, 200, 50) << 0.0 << QRectF(800, 100, 200, 50) << 1.0;
        QTest::newRow("below and left") << QRectF(-50, -30, 200, 50) << 0.0 << QRectF(0, 0, 200, 50) << 1.0;
        QTest::newRow("turned corner past the top") << QRectF(100, 440, 200, 50) << 90.0 << QRectF(100, 375, 200, 50) << 1.0;
        QTest::newRow("wider than the photo") << QRectF(-500, 0, 2000, 100) << 0.0 << QRectF(0, 25, 1000, 50) << 0.5;
        QTest::newRow("turned taller than the photo") << QRectF(400, 100, 1000, 100) << 90.0 << QRectF(650, 225, 500, 50) << 0.5;
    }
    void keptVisible()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, degree);
        QFETCH(QRectF, expected);
        QFETCH(double, scale);
        const LMWatermarkScaling::Fit fit = LMWatermarkScaling::keptVisible(rect, degree, QSizeF(1000, 500));
        QCOMPARE(fit.scale, scale);
        const double e = 1e-9;
        QVERIFY2(qAbs(fit.rect.x() - expected.x()) < e && qAbs(fit.rect.y() - expected.y()) < e
                     && qAbs(fit.rect.width() - expected.width()) < e && qAbs(fit.rect.height() - expected.height()) < e,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(fit.rect.x()).arg(fit.rect.y()).arg(fit.rect.width()).arg(fit.rect.height())));
    }
};

LM_REGISTER_TEST(TestCopiesVisible);
#include "tst_copiesvisible.moc"
