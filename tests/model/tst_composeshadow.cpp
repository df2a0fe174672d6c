#include "LMPhotoItemTestPeer.h"
#include "LMComposer.h"
#include "LMImageIO.h"
#include "LMPhotoSnapshot.h"
#include "LMTestRegistry.h"
#include "LMComposeFixture.h"

using namespace ComposeFixture;

// Shadows: offset along the photo's axes, blur, and drawn from what is actually drawn.
class TestComposeShadow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QImage render(const LMWatermarkList &marks)
    {
        auto item = LMImageItemDataItem::initWithPathFile(
            writePhoto(m_dir, QStringLiteral("white.png"), QSize(240, 220)));
        LMPhotoItemTestPeer::setArrWaterObj(*item, marks);
        return item->snapshotForSave().composeForSave();
    }

    QImage plain() { return render({}); }

private slots:
    // A 60 x 20 bar at (100, 100) turned by 90 degrees stands at x 120..140, y 80..140;
    // its shadow, offset (5, -5), lies at x 125..145, y 75..135 whatever the rotation.
    void offsetRunsAlongThePhotoAxes()
    {
        const QImage image = render({pictureMark(QRectF(100, 100, 60, 20), solidPicture(QSize(6, 2), Qt::red), 1.0,
                                                 shadow(Qt::black, QSizeF(5, -5), 0.0), 90.0)});
        QCOMPARE(photoPixel(image, 130, 85), QColor(Qt::red));
        QCOMPARE(photoPixel(image, 105, 110), QColor(Qt::white));
        QCOMPARE(photoPixel(image, 143, 77), QColor(Qt::black));
        QCOMPARE(photoPixel(image, 143, 137), QColor(Qt::white));
        QCOMPARE(photoPixel(image, 122, 77), QColor(Qt::white));
        QCOMPARE(inkInPhoto(image, Qt::white), QRect(120, 75, 25, 65));
    }

    void blurSpreadsTheShadow()
    {
        const auto bar = [](double blur) {
            return pictureMark(QRectF(60, 60, 100, 100), solidPicture(QSize(4, 4), Qt::red), 1.0,
                               shadow(Qt::black, QSizeF(20, 0), blur));
        };
        const QImage sharp = render({bar(0.0)});
        const QImage soft = render({bar(12.0)});
        // Beyond the sharp shadow's right edge (x 180) the soft one still darkens a little;
        // just inside that edge it is lighter than the sharp one.
        QCOMPARE(photoPixel(sharp, 184, 110), QColor(Qt::white));
        const int beyond = photoPixel(soft, 184, 110).red();
        QVERIFY2(beyond < 250 && beyond > 128, qPrintable(QString::number(beyond)));
        const int inside = photoPixel(soft, 176, 110).red();
        QVERIFY2(inside > 10 && inside < 200, qPrintable(QString::number(inside)));
        QCOMPARE(photoPixel(sharp, 176, 110), QColor(Qt::black));
        // Deep inside the shadow, far from its edges, the blur leaves it dark.
        QVERIFY(photoPixel(soft, 170, 62).red() < 250);
        QCOMPARE(photoPixel(soft, 110, 110), QColor(Qt::red));
    }

    void invisibleShadowsDrawNothing_data()
    {
        QTest::addColumn<int>("kind");  // 0: zero-alpha colour; 1: empty text; 2: no line fits
        QTest::newRow("zero-alpha colour") << 0;
        QTest::newRow("empty text") << 1;
        QTest::newRow("text taller than its rectangle") << 2;
    }

    void invisibleShadowsDrawNothing()
    {
        QFETCH(int, kind);
        const LMShadow dark = shadow(Qt::black, QSizeF(15, -15), 6.0);
        QImage actual;
        QImage expected = plain();
        if (kind == 0) {
            const QImage picture = solidPicture(QSize(4, 4), Qt::red);
            actual = render({pictureMark(QRectF(60, 60, 80, 80), picture, 1.0, shadow(QColor(0, 0, 0, 0), QSizeF(15, -15), 6.0))});
            expected = render({pictureMark(QRectF(60, 60, 80, 80), picture, 1.0, noShadow())});
        } else if (kind == 1) {
            actual = render({textMark(QRectF(20, 20, 200, 100), QString(), 40.0, Qt::black, dark)});
        } else {
            actual = render({textMark(QRectF(20, 20, 200, 20), QStringLiteral("Tall"), 40.0, Qt::black, dark)});
        }
        COMPOSE_COMPARE_PIXELS(QStringLiteral("invisible-shadow-%1").arg(kind), actual, expected);
    }

    // The shadow is as dark as what casts it: a half-transparent picture or text colour
    // casts half the shadow. Offset (0, -40) puts the shadow below the 40-high mark.
    void shadowFollowsTheDrawnAlpha_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<int>("expectedGrey");
        QTest::newRow("opaque picture") << false << 1.0 << 0;
        QTest::newRow("half-transparent picture") << false << 0.5 << 128;
        QTest::newRow("half-transparent text") << true << 0.5 << 128;
    }

    void shadowFollowsTheDrawnAlpha()
    {
        QFETCH(bool, text);
        QFETCH(double, alpha);
        QFETCH(int, expectedGrey);
        const LMShadow below = shadow(Qt::black, QSizeF(0, -80), 0.0);
        const QRectF rect(40, 120, 160, 80);
        const auto mark = text
            ? std::static_pointer_cast<LMWatermarkBaseItem>(
                  textMark(rect, QString(QChar(0x2588)), 60.0, QColor::fromRgbF(1, 0, 0, alpha), below))
            : std::static_pointer_cast<LMWatermarkBaseItem>(
                  pictureMark(rect, solidPicture(QSize(4, 4), Qt::red), alpha, below));
        const QImage image = render({mark});
        // The mark's own ink, its centre moved down by the offset.
        const QRect ink = inkInPhoto(image.copy(0, 0, 240, 100), Qt::white);
        QVERIFY(ink.isValid());
        const QPoint centre(ink.center().x(), ink.center().y() + 120 - 80);
        const QColor shade = photoPixel(image, centre.x(), centre.y());
        QVERIFY2(near(shade, QColor(expectedGrey, expectedGrey, expectedGrey), 3), qPrintable(shade.name()));
        QCOMPARE(shade.red(), shade.blue());
    }

    // Each shadow lies under its own watermark only: a later watermark's shadow falls
    // over an earlier watermark.
    void shadowIsDrawnUnderItsOwnWatermarkOnly()
    {
        const QImage image = render({pictureMark(QRectF(20, 20, 100, 100), solidPicture(QSize(4, 4), Qt::blue), 1.0,
                                                 noShadow()),
                                     pictureMark(QRectF(100, 100, 60, 60), solidPicture(QSize(4, 4), Qt::red), 1.0,
                                                 shadow(Qt::black, QSizeF(-30, -30), 0.0))});
        QCOMPARE(photoPixel(image, 80, 80), QColor(Qt::black));
        QCOMPARE(photoPixel(image, 110, 110), QColor(Qt::red));
        QCOMPARE(photoPixel(image, 30, 30), QColor(Qt::blue));
    }

    // Layers shared between the photos of a batch are given only to equal watermarks on
    // photos of the same size: every photo keeps compose()'s pixels.
    void sharedLayersGiveComposePixels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("blur");
        QTest::addColumn<QSize>("size");
        QTest::newRow("equal watermarks") << "Shared" << 12.0 << 3.0 << QSize(600, 500);
        QTest::newRow("other text") << "Sharex" << 12.0 << 3.0 << QSize(600, 500);
        QTest::newRow("other angle") << "Shared" << 13.0 << 3.0 << QSize(600, 500);
        QTest::newRow("other blur") << "Shared" << 12.0 << 5.0 << QSize(600, 500);
        QTest::newRow("other photo size") << "Shared" << 12.0 << 3.0 << QSize(600, 501);
    }

    void sharedLayersGiveComposePixels()
    {
        QFETCH(QString, text);
        QFETCH(double, angle);
        QFETCH(double, blur);
        QFETCH(QSize, size);
        const auto photoWith = [this](const QString &name, const QSize &photoSize, const QString &words, double degree,
                                      double radius) {
            auto item = LMImageItemDataItem::initWithPathFile(writePhoto(m_dir, name, photoSize, Qt::white, true));
            const LMShadow soft = shadow(QColor(0, 0, 0, 160), QSizeF(4, -6), radius);
            LMPhotoItemTestPeer::setArrWaterObj(*item,
                {textMark(QRectF(10, 150, 260, 70), words, 40.0, Qt::yellow, soft, degree),
                 pictureMark(QRectF(120, 30, 60, 50), solidPicture(QSize(6, 5), Qt::red), 0.8, soft, -20.0)});
            return item;
        };
        const LMComposer::LayerSharing sharing;
        const QImage first = photoWith("first.png", QSize(600, 500), "Shared", 12.0, 3.0)->snapshotForSave().composeForSave();
        QVERIFY(!first.isNull());

        const LMPhotoSnapshot snapshot = photoWith("second.png", size, text, angle, blur)->snapshotForSave();
        QImage expected = LMImageIO::decode(snapshot.path());
        LMComposer::compose(expected, snapshot);
        COMPOSE_COMPARE_PIXELS("shared-layers", snapshot.composeForSave(), expected);
    }

    // Shadowed layers drawn before the photo is decoded give compose()'s pixels, whether
    // the size was right, wrong or unknown, and when a layer is over the memory budget
    // (a third of the photo's bytes) so that it and the later marks wait for finish().
    void layersDrawnAheadGiveComposePixels_data()
    {
        QTest::addColumn<QSize>("aheadSize");
        QTest::addColumn<bool>("overBudget");
        QTest::newRow("photo size") << QSize(600, 500) << false;
        QTest::newRow("another size") << QSize(500, 600) << false;
        QTest::newRow("unknown size") << QSize() << false;
        QTest::newRow("a layer over the budget") << QSize(600, 500) << true;
    }

    void layersDrawnAheadGiveComposePixels()
    {
        QFETCH(QSize, aheadSize);
        QFETCH(bool, overBudget);
        const QString path = writePhoto(m_dir, QStringLiteral("gradient.png"), QSize(600, 500), Qt::white, true);
        auto item = LMImageItemDataItem::initWithPathFile(path);
        const LMShadow soft = shadow(QColor(0, 0, 0, 160), QSizeF(4, -6), 3.0);
        LMPhotoItemTestPeer::setArrWaterObj(*item, {textMark(QRectF(10, 150, 200, 60), QStringLiteral("Ahead"), 40.0, Qt::yellow, soft, 12.0),
                               pictureMark(QRectF(30, 40, 50, 40), solidPicture(QSize(5, 4), Qt::blue), 0.6),
                               pictureMark(QRectF(120, 30, 60, 50), solidPicture(QSize(6, 5), Qt::red), 0.8, soft, -20.0)});
        if (overBudget) {
            LMWatermarkList marks = item->arrWaterObj();
            marks.insert(1, pictureMark(QRectF(0, 0, 600, 500), solidPicture(QSize(4, 4), Qt::green), 0.3, soft));
            LMPhotoItemTestPeer::setArrWaterObj(*item, marks);
        }
        const LMPhotoSnapshot snapshot = item->snapshotForSave();
        QImage expected = LMImageIO::decode(path);
        LMComposer::compose(expected, snapshot);

        std::unique_ptr<LMComposer::Prepared> prepared;
        {
            // The result keeps what it draws from: the snapshot it was made from may go.
            const LMPhotoSnapshot passing = item->snapshotForSave();
            prepared = LMComposer::prepare(aheadSize, passing);
        }
        QImage actual = LMImageIO::decode(path);
        LMComposer::finish(actual, *prepared);
        COMPOSE_COMPARE_PIXELS("drawn-ahead", actual, expected);
        COMPOSE_COMPARE_PIXELS("drawn-ahead-save", snapshot.composeForSave(), expected);
    }
};

LM_REGISTER_TEST(TestComposeShadow);
#include "tst_composeshadow.moc"
