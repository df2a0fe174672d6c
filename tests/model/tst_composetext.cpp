#include "LMPhotoItemTestPeer.h"
#include "LMTestRegistry.h"
#include "LMTextLayout.h"
#include "LMComposeFixture.h"

#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPalette>

using namespace ComposeFixture;

// Text in photo units: whole lines only, font sizes in photo pixels, default colour.
class TestComposeText : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QImage render(const QString &photo, const QRectF &rect, const QString &text, double size = 40.0,
                  const QColor &color = Qt::black)
    {
        auto item = LMImageItemDataItem::initWithPathFile(photo);
        LMPhotoItemTestPeer::setArrWaterObj(*item, {textMark(rect, text, size, color)});
        return item->snapshotForSave().composeForSave();
    }

    // The height of one line of 40-unit text, from the layout the compositor uses.
    static double lineHeight()
    {
        auto mark = textMark(QRectF(0, 0, 200, 1), QStringLiteral("A\nB\nC"));
        const LMTextLayout layout(*mark->textStorage(), 200.0, 1e6);
        return layout.usedHeight() / 3.0;
    }

private slots:
    void onlyWholeLinesAreDrawn_data()
    {
        QTest::addColumn<double>("lines");  // rectangle height in lines
        QTest::addColumn<QString>("expected");
        QTest::newRow("exactly two") << 2.0 << QStringLiteral("A\nB");
        QTest::newRow("two and a half") << 2.5 << QStringLiteral("A\nB");
        QTest::newRow("all three") << 3.0 << QStringLiteral("A\nB\nC");
        QTest::newRow("under one") << 0.9 << QString();
    }

    void onlyWholeLinesAreDrawn()
    {
        QFETCH(double, lines);
        QFETCH(QString, expected);
        const QString photo = writePhoto(m_dir, QStringLiteral("lines.png"), QSize(240, 300));
        const double line = lineHeight();
        QVERIFY(line > 40.0 && line < 60.0);
        // The rectangle's top stays at 280 whatever its height.
        const double h = lines * line;
        const QImage actual = render(photo, QRectF(20, 280 - h, 200, h), QStringLiteral("A\nB\nC"));
        const QImage wanted = expected.isEmpty()
            ? render(photo, QRectF(20, 20, 200, 260), QString())
            : render(photo, QRectF(20, 20, 200, 260), expected);
        COMPOSE_COMPARE_PIXELS(QStringLiteral("lines-%1").arg(lines), actual, wanted);
    }

    void wrappedParagraphKeepsItsFirstLines()
    {
        const QString photo = writePhoto(m_dir, QStringLiteral("wrap.png"), QSize(300, 300));
        const double line = lineHeight();
        const QString text = QStringLiteral("one two three four five six");
        // 1.5 lines high: only the first wrapped line shows, and it is the same first line
        // as in a rectangle tall enough for all.
        const QImage cut = render(photo, QRectF(20, 280 - 1.5 * line, 200, 1.5 * line), text);
        const QImage full = render(photo, QRectF(20, 20, 200, 260), text);
        const QRect cutInk = inkInPhoto(cut, Qt::white);
        const QRect fullInk = inkInPhoto(full, Qt::white);
        QVERIFY(cutInk.isValid() && fullInk.height() > 2 * line);
        QVERIFY(cutInk.top() > 280 - line - 1);
        const int rowFromTop = 300 - 280;
        COMPOSE_COMPARE_PIXELS("wrap-first-line", cut.copy(0, rowFromTop, 300, int(line)),
                               full.copy(0, rowFromTop, 300, int(line)));
        // The padding: no ink closer than the padding to the rectangle's sides.
        QVERIFY(fullInk.left() >= 20 + LMTextLayout::kLinePadding - 2);
        QVERIFY(fullInk.right() <= 220 - LMTextLayout::kLinePadding + 2);
    }

    void fontSizeIsInPhotoPixels_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("dotsPerMeter");
        QTest::newRow("72 dpi") << QStringLiteral("PNG") << 2835;
        QTest::newRow("300 dpi") << QStringLiteral("PNG") << 11811;
        QTest::newRow("no dpi") << QStringLiteral("TGA") << 0;
    }

    void fontSizeIsInPhotoPixels()
    {
        QFETCH(QString, format);
        QFETCH(int, dotsPerMeter);
        const QSize size(400, 200);
        const QString photo = format == QLatin1String("TGA")
            ? writeTgaPhoto(m_dir, QStringLiteral("nodpi.tga"), size)
            : writePhoto(m_dir, QStringLiteral("dpi%1.png").arg(dotsPerMeter), size, Qt::white, false, "PNG",
                         dotsPerMeter);
        const QString reference = writePhoto(m_dir, QStringLiteral("reference72.png"), size, Qt::white, false,
                                             "PNG", 2835);
        const QRectF rect(10, 20, 380, 170);
        const QImage actual = render(photo, rect, QStringLiteral("H"), 100.0);
        QFont font(kFamily);
        font.setPixelSize(100);
        const double capHeight = QFontMetricsF(font).tightBoundingRect(QStringLiteral("H")).height();
        const int inkHeight = inkInPhoto(actual, Qt::white, 100).height();
        QVERIFY2(capHeight > 60 && qAbs(inkHeight - capHeight) <= 2,
                 qPrintable(QStringLiteral("ink %1, expected %2").arg(inkHeight).arg(capHeight)));
        COMPOSE_COMPARE_PIXELS(QStringLiteral("dpi-%1").arg(dotsPerMeter), actual,
                               render(reference, rect, QStringLiteral("H"), 100.0));
    }

    void textWithoutColourIsBlack()
    {
        const QPalette saved = QGuiApplication::palette();
        QPalette red = saved;
        red.setColor(QPalette::Text, Qt::red);
        red.setColor(QPalette::WindowText, Qt::red);
        QGuiApplication::setPalette(red);
        const QString photo = writePhoto(m_dir, QStringLiteral("colour.png"), QSize(200, 100));
        const QImage image = render(photo, QRectF(0, 0, 200, 100), QString(QChar(0x2588)), 60.0, QColor());
        QGuiApplication::setPalette(saved);
        const QRect ink = inkInPhoto(image, Qt::white, 100);
        QVERIFY(ink.isValid());
        QCOMPARE(photoPixel(image, ink.center().x(), ink.center().y()), QColor(Qt::black));
    }

    void textColourAlphaIsItsTransparency()
    {
        const QString photo = writePhoto(m_dir, QStringLiteral("alpha.png"), QSize(200, 100));
        const QImage image = render(photo, QRectF(0, 0, 200, 100), QString(QChar(0x2588)), 60.0,
                                    QColor(0, 0, 255, 128));
        const QRect ink = inkInPhoto(image, Qt::white, 60);
        const QColor centre = photoPixel(image, ink.center().x(), ink.center().y());
        QVERIFY2(near(centre, QColor(127, 127, 255), 2), qPrintable(centre.name()));
    }
};

LM_REGISTER_TEST(TestComposeText);
#include "tst_composetext.moc"
