#include "LMComposeFixture.h"
#include "LMImageIO.h"
#include "LMPhotoSnapshot.h"
#include "LMTestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ComposeFixture;

namespace {

// Sum of squared differences between horizontal neighbours: higher for sharper edges.
double edgeEnergy(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double energy = 0.0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x)
            energy += double(row[x] - row[x - 1]) * double(row[x] - row[x - 1]);
    }
    return energy;
}

} // namespace

// Saving at an output size: the photo reduced to its long edge, never enlarged, the
// watermarks composed at that size.
class TestOutputSize : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sizes_data()
    {
        QTest::addColumn<QSizeF>("photo");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("original") << QSizeF(6000, 4000) << 0 << QSize(6000, 4000);
        QTest::newRow("landscape") << QSizeF(6000, 4000) << 2048 << QSize(2048, 1365);
        QTest::newRow("portrait") << QSizeF(4000, 6000) << 2048 << QSize(1365, 2048);
        QTest::newRow("no enlargement") << QSizeF(1000, 800) << 2048 << QSize(1000, 800);
    }
    void sizes()
    {
        QFETCH(QSizeF, photo);
        QFETCH(int, longEdge);
        QFETCH(QSize, expected);
        QCOMPARE(LMPhotoSnapshot::outputSize(photo, longEdge), expected);
    }

    // A 3000 x 2000 photo at long edge 1000: the picture's box at the same relative place
    // within a pixel, and the text sharper than the full composition reduced.
    void marksComposedAtTheOutputSize()
    {
        const QString path = writePhoto(m_dir, QStringLiteral("big.png"), QSize(3000, 2000));
        const LMWatermarkList marks{pictureMark(QRectF(2400, 150, 450, 300), solidPicture(QSize(4, 4), Qt::red)),
                                    textMark(QRectF(150, 1200, 1800, 400), QStringLiteral("Tessivo Lumora"), 150.0)};
        const LMPhotoSnapshot snapshot = LMPhotoSnapshot::capture(path, QSizeF(3000, 2000), marks);
        const QImage reduced = snapshot.composeForSave(1000);
        QCOMPARE(reduced.size(), QSize(1000, 667));
        const QImage full = snapshot.composeForSave();
        QCOMPARE(full.size(), QSize(3000, 2000));

        const QImage redOnly = reduced.copy(QRect(600, 0, 400, 667));
        const QRect ink = inkInPhoto(redOnly, Qt::white);
        QVERIFY2(std::abs(ink.x() + 600 - 800.0) <= 1.0 && std::abs(ink.y() - 50.0) <= 1.0
                     && std::abs(ink.width() - 150.0) <= 1.0 && std::abs(ink.height() - 100.0) <= 1.0,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x() + 600).arg(ink.y()).arg(ink.width()).arg(ink.height())));

        const QRect textArea(30, 667 - 540, 640, 160); // y down
        const QImage direct = reduced.copy(textArea);
        const QImage shrunk = LMImageIO::resizedForDisplay(full, reduced.size()).copy(textArea);
        QVERIFY(inkInPhoto(direct, Qt::white).isValid());
        const double sharp = edgeEnergy(direct);
        const double soft = edgeEnergy(shrunk);
        QVERIFY2(sharp > soft, qPrintable(QStringLiteral("%1 vs %2").arg(sharp).arg(soft)));
    }
};

LM_REGISTER_TEST(TestOutputSize);
#include "tst_outputsize.moc"
