#include "LMTestRegistry.h"

#include "LMResourcePicture.h"

#include <QDirIterator>
#include <QImage>
#include <QTest>

// The pictures of the resources drawn twice: the double-resolution drawing is exactly
// twice the standard one and is the one given to dense devices, at the same size in units.
class TestResourcePictures : public QObject
{
    Q_OBJECT

private slots:
    void everyDoubledPictureIsTwiceItsStandard()
    {
        int pairs = 0;
        for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*@2x.png")}, QDir::Files); it.hasNext();) {
            const QString doubledPath = it.next();
            QString standardPath = doubledPath;
            standardPath.replace(QLatin1String("@2x.png"), QLatin1String(".png"));
            const QImage standard(standardPath);
            const QImage doubled(doubledPath);
            QVERIFY2(!standard.isNull(), qPrintable(standardPath));
            QCOMPARE(doubled.size(), standard.size() * 2);
            ++pairs;
        }
        QVERIFY(pairs >= 6);
    }

    void load_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"textWaterTemplateTips", "imageWaterTemplateTips", "viewTipsImage", "viewPickTipsImage"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void load()
    {
        QFETCH(QString, name);
        const QImage standard = LMResourcePicture::load(name, 1.0);
        const QImage dense = LMResourcePicture::load(name, 2.0);
        const QImage fractional = LMResourcePicture::load(name, 1.25);
        QVERIFY(!standard.isNull());
        QCOMPARE(standard.devicePixelRatio(), 1.0);
        QCOMPARE(dense.devicePixelRatio(), 2.0);
        QCOMPARE(dense.size(), standard.size() * 2);
        QCOMPARE(dense.deviceIndependentSize(), standard.deviceIndependentSize());
        QCOMPARE(fractional.devicePixelRatio(), 2.0);
        QVERIFY(LMResourcePicture::load(QStringLiteral("noSuchPicture"), 2.0).isNull());
    }
};

LM_REGISTER_TEST(TestResourcePictures);
#include "tst_resourcepictures.moc"
