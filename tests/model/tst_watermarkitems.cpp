#include "LMImageWatermarkItem.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QTest>

class TestWatermarkDefaults : public QObject
{
    Q_OBJECT

private slots:
    void newItemsHaveTheirDefaults()
    {
        LMTextWatermarkItem text;
        QVERIFY(text.textStorage()->isEmpty());
        QCOMPARE(text.waterInPhotoRect(), QRectF(0, 0, 8, 8));
        QCOMPARE(text.photoRotDegree(), 0.0);
        QCOMPARE(text.photoShadow().offset, QSizeF(0, 0));
        QCOMPARE(text.photoShadow().blurRadius, 0.0);
        QCOMPARE(text.photoShadow().color.alphaF(), 1.0f / 3.0f);

        LMImageWatermarkItem image;
        QVERIFY(image.image().isNull());
        QVERIFY(image.imagePath().isEmpty());
        QCOMPARE(image.transparency(), 1.0);
        QCOMPARE(image.waterInPhotoRect(), QRectF(0, 0, 8, 8));
    }
};

LM_REGISTER_TEST(TestWatermarkDefaults);
#include "tst_watermarkitems.moc"
