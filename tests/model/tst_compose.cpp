#include "LMPhotoItemTestPeer.h"
#include "LMComposer.h"
#include "LMImageIO.h"
#include "LMPhotoSnapshot.h"
#include "LMTestRegistry.h"
#include "LMComposeFixture.h"

#include <QFile>

using namespace ComposeFixture;

// Drawing order, skipping rules, transforms and picture drawing.
class TestCompose : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    std::shared_ptr<LMImageItemDataItem> whitePhoto(const QSize &size = QSize(300, 200))
    {
        return LMImageItemDataItem::initWithPathFile(
            writePhoto(m_dir, QStringLiteral("white%1x%2.png").arg(size.width()).arg(size.height()), size));
    }

private slots:
    void emptyListRendersThePlainPhoto()
    {
        const QString path = writePhoto(m_dir, QStringLiteral("plain.png"), QSize(64, 48), Qt::white, true);
        auto item = LMImageItemDataItem::initWithPathFile(path);
        const QImage decoded = LMImageIO::decode(path);
        QVERIFY(!decoded.isNull());
        COMPOSE_COMPARE_PIXELS("plain-snapshot", item->snapshotForSave().composeForSave(), decoded);
    }

    void undecodableFileGivesNoImage()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
        file.close();
        auto item = LMImageItemDataItem::initWithPathFile(path);
        LMPhotoItemTestPeer::setArrWaterObj(*item, item->arrWaterObj() + LMWatermarkList{pictureMark(QRectF(0, 0, 10, 10), solidPicture(QSize(4, 4), Qt::red))});
        QVERIFY(item->snapshotForSave().composeForSave().isNull());
    }

    void laterWatermarkLiesOnTop()
    {
        auto item = whitePhoto();
        LMPhotoItemTestPeer::setArrWaterObj(*item, {pictureMark(QRectF(50, 50, 100, 100), solidPicture(QSize(8, 8), Qt::red)),
                               pictureMark(QRectF(100, 80, 100, 100), solidPicture(QSize(8, 8), Qt::blue))});
        QImage image = item->snapshotForSave().composeForSave();
        QCOMPARE(photoPixel(image, 120, 120), QColor(Qt::blue));
        QCOMPARE(photoPixel(image, 60, 60), QColor(Qt::red));
        LMPhotoItemTestPeer::setArrWaterObj(*item, {item->arrWaterObj()[1], item->arrWaterObj()[0]});
        image = item->snapshotForSave().composeForSave();
        QCOMPARE(photoPixel(image, 120, 120), QColor(Qt::red));
        QCOMPARE(photoPixel(image, 180, 170), QColor(Qt::blue));
    }

    void editedTextIsLeftOutOfTheDisplayOnly_data()
    {
        QTest::addColumn<qint64>("edited");
        QTest::addColumn<QList<bool>>("shown");
        // The list: text, picture, text, picture, each in its own column of the photo.
        QTest::newRow("none") << qint64(-1) << QList<bool>{true, true, true, true};
        QTest::newRow("first text") << qint64(0) << QList<bool>{false, true, true, true};
        QTest::newRow("second text") << qint64(2) << QList<bool>{true, true, false, true};
        QTest::newRow("index of a picture") << qint64(1) << QList<bool>{true, true, true, true};
        QTest::newRow("index of the last picture") << qint64(3) << QList<bool>{true, true, true, true};
    }

    void editedTextIsLeftOutOfTheDisplayOnly()
    {
        QFETCH(qint64, edited);
        QFETCH(QList<bool>, shown);
        auto item = whitePhoto(QSize(400, 100));
        const QString block(QChar(0x2588));
        LMPhotoItemTestPeer::setArrWaterObj(*item, {textMark(QRectF(0, 0, 100, 100), block, 40.0, Qt::black),
                               pictureMark(QRectF(100, 0, 100, 100), solidPicture(QSize(8, 8), Qt::red)),
                               textMark(QRectF(200, 0, 100, 100), block, 40.0, Qt::black),
                               pictureMark(QRectF(300, 0, 100, 100), solidPicture(QSize(8, 8), Qt::red))});
        const auto drawn = [](const QImage &image, int column) {
            return inkInPhoto(image.copy(column * 100, 0, 100, 100), Qt::white).isValid();
        };
        // The display's composition leaves out the text being edited; the save draws it.
        QImage show = LMImageIO::decode(item->pathFile());
        LMComposer::compose(show, LMPhotoSnapshot::capture(item->pathFile(), item->photoSize(), item->arrWaterObj(), edited));
        const QImage save = item->snapshotForSave().composeForSave();
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(drawn(show, column), shown.at(column));
            QVERIFY(drawn(save, column));
        }
    }

    void angleIsTruncatedTowardZero_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("whole");
        QTest::addColumn<double>("next");
        QTest::newRow("45.9") << 45.9 << 45.0 << 46.0;
        QTest::newRow("-10.5") << -10.5 << -10.0 << -11.0;
        QTest::newRow("-0.7") << -0.7 << 0.0 << -1.0;
    }

    void angleIsTruncatedTowardZero()
    {
        QFETCH(double, angle);
        QFETCH(double, whole);
        QFETCH(double, next);
        const auto render = [this](double degree) {
            auto item = whitePhoto();
            LMPhotoItemTestPeer::setArrWaterObj(*item, {
                pictureMark(QRectF(60, 40, 180, 120), solidPicture(QSize(8, 8), Qt::darkGreen), 1.0, noShadow(), degree),
                textMark(QRectF(60, 40, 180, 120), QStringLiteral("Tilt"), 50.0, Qt::white, noShadow(), degree)});
            return item->snapshotForSave().composeForSave();
        };
        const QImage actual = render(angle);
        COMPOSE_COMPARE_PIXELS(QStringLiteral("angle-%1").arg(angle), actual, render(whole));
        QVERIFY(!samePixels(actual, render(next)));
    }

    void rotationTurnsAboutTheCentreCounterclockwise()
    {
        const QTransform t = LMImageItemDataItem::rotateTransform(QRectF(0, 0, 10, 10), 90);
        const QPointF p = t.map(QPointF(10, 5));
        QVERIFY(qAbs(p.x() - 5.0) < 1e-9 && qAbs(p.y() - 10.0) < 1e-9);
        QCOMPARE(t.map(QPointF(5, 5)), QPointF(5, 5));
    }

    // A full block glyph shows where the layout's top-left corner lands on the photo.
    void textTopLeftSitsAtTheRectangleTopLeft_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPoint>("corner");  // expected photo point of the ink's corner
        QTest::addColumn<bool>("topLeft");   // the ink's top-left (else its bottom-right)
        // Rectangle (40, 30, 200, 100): top-left corner (40, 130); the ink starts 5 in (the
        // line padding), the glyph's own bearings allowing a pixel or two.
        QTest::newRow("upright") << 0.0 << QPoint(45, 130) << true;
        QTest::newRow("half turn") << 180.0 << QPoint(235, 30) << false;
    }

    void textTopLeftSitsAtTheRectangleTopLeft()
    {
        QFETCH(double, angle);
        QFETCH(QPoint, corner);
        QFETCH(bool, topLeft);
        auto item = whitePhoto();
        LMPhotoItemTestPeer::setArrWaterObj(*item, {textMark(QRectF(40, 30, 200, 100), QString(QChar(0x2588)), 40.0, Qt::black,
                                        noShadow(), angle)});
        const QImage image = item->snapshotForSave().composeForSave();
        const QRect ink = inkInPhoto(image, Qt::white, 100);
        QVERIFY(ink.isValid());
        // Photo rectangles here: left/top are the lowest x/y, so the photo's top edge is bottom().
        const QPoint found = topLeft ? QPoint(ink.left(), ink.bottom() + 1) : QPoint(ink.right() + 1, ink.top());
        if ((found - corner).manhattanLength() > 4)
            QFAIL(qPrintable(QStringLiteral("ink corner at (%1, %2), expected near (%3, %4); saved at %5")
                                 .arg(found.x()).arg(found.y()).arg(corner.x()).arg(corner.y())
                                 .arg(LMTestSupport::saveForInspection(QStringLiteral("text-corner"), image, image))));
    }

    void pictureOpacityFollowsTransparency_data()
    {
        QTest::addColumn<double>("transparency");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("half") << 0.5 << QColor(255, 128, 128);
        QTest::newRow("opaque") << 1.0 << QColor(255, 0, 0);
        QTest::newRow("none") << 0.0 << QColor(255, 255, 255);
    }

    void pictureOpacityFollowsTransparency()
    {
        QFETCH(double, transparency);
        QFETCH(QColor, expected);
        auto item = whitePhoto();
        LMPhotoItemTestPeer::setArrWaterObj(*item, {pictureMark(QRectF(50, 50, 100, 100), solidPicture(QSize(8, 8), Qt::red), transparency)});
        const QColor actual = photoPixel(item->snapshotForSave().composeForSave(), 100, 100);
        QVERIFY2(near(actual, expected, 2), qPrintable(actual.name()));
    }

    // Top half red, bottom half blue: the picture fills the rectangle, upright.
    void pictureIsStretchedToTheRectangle()
    {
        QImage picture(100, 50, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, 100, 25, Qt::red);
        auto item = whitePhoto(QSize(300, 300));
        LMPhotoItemTestPeer::setArrWaterObj(*item, {pictureMark(QRectF(50, 40, 200, 200), picture)});
        const QImage image = item->snapshotForSave().composeForSave();
        QCOMPARE(inkInPhoto(image, Qt::white), QRect(50, 40, 200, 200));
        QCOMPARE(photoPixel(image, 51, 238), QColor(Qt::red));
        QCOMPARE(photoPixel(image, 248, 238), QColor(Qt::red));
        QCOMPARE(photoPixel(image, 51, 41), QColor(Qt::blue));
        QCOMPARE(photoPixel(image, 248, 41), QColor(Qt::blue));
    }

    void entriesOfOtherKindsAndDegenerateRectanglesDrawNothing()
    {
        auto item = whitePhoto();
        const QImage plain = item->snapshotForSave().composeForSave();
        LMPhotoItemTestPeer::setArrWaterObj(*item, {pictureMark(QRectF(10, 10, 0, 50), solidPicture(QSize(4, 4), Qt::red)),
                               pictureMark(QRectF(10, 10, 50, 50), QImage()),
                               textMark(QRectF(10, 10, -40, 50), QStringLiteral("x")),
                               pictureMark(QRectF(1e12, -1e12, 1e13, 5), solidPicture(QSize(4, 4), Qt::red), 1.0,
                                           shadow(Qt::black, QSizeF(1e15, 3), 1e9))});
        COMPOSE_COMPARE_PIXELS("degenerate", item->snapshotForSave().composeForSave(), plain);
    }
};

LM_REGISTER_TEST(TestCompose);
#include "tst_compose.moc"
