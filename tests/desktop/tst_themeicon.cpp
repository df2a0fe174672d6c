/*
 * Renders icons to images and judges them by their pixels. A small theme written to a temporary
 * folder stands for an installed one, and an unknown theme name with no search path brings out the
 * application's own drawings. Theme and palette are settings of the whole process: each test sets
 * the ones it relies on before asking for an icon, and the originals are saved at the start and
 * restored at the end.
 */
#include "LMTestRegistry.h"

#include "LMThemeIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

// Icons by freedesktop name: the theme's when it has one, else ours; readable on a dark
// and on a light palette, and drawn at the device's density rather than enlarged.
class TestThemeIcon : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local, because the theme's files must exist for as long as tests load
    // icons from them.
    QTemporaryDir m_themes;
    QStringList m_searchPaths;
    QString m_themeName;
    QPalette m_palette;

    static QPalette paletteWith(const QColor &button, const QColor &text)
    {
        QPalette palette;
        palette.setColor(QPalette::Button, button);
        palette.setColor(QPalette::ButtonText, text);
        // The call without a group sets the text colour for disabled widgets too, so the grey has
        // to be set after it.
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
        return palette;
    }
    // The mean grey of the icon's opaque pixels.
    static double glyphGrey(const QImage &image)
    {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(argb.pixel(x, y)) > 200) {
                    sum += qGray(argb.pixel(x, y));
                    ++count;
                }
        return count ? sum / count : -1.0;
    }
    // A theme "lmtest" holding a dark glyph and an orange picture, as 16-pixel PNGs.
    void writeTheme()
    {
        QDir root(m_themes.path());
        root.mkpath(QStringLiteral("lmtest/16x16/actions"));
        QFile index(root.filePath(QStringLiteral("lmtest/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // The least an icon theme needs: a name and one directory, declared with the fixed size of
        // 16 that its pictures have.
        index.write("[Icon Theme]\nName=lmtest\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        const auto write = [&root](const char *name, const QColor &colour) {
            QImage glyph(16, 16, QImage::Format_ARGB32);
            glyph.fill(Qt::transparent);
            QPainter painter(&glyph);
            // The square covers pixels 3 to 12 both ways, so the sample at (8, 8) lies inside it
            // and the border stays transparent.
            painter.fillRect(QRect(3, 3, 10, 10), colour);
            // The painter must let go of the image before it is saved.
            painter.end();
            return glyph.save(root.filePath(QStringLiteral("lmtest/16x16/actions/%1.png").arg(QLatin1String(name))));
        };
        // This colour has a grey of about 50: dark enough to pass as it is on a light palette, but
        // it must be recoloured to exceed 180 on a dark one.
        QVERIFY(write("zoom-in", QColor(46, 52, 54)));
        QVERIFY(write("document-save", QColor(255, 140, 0)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_themes.isValid());
        writeTheme();
        // Taken before the first test changes them; cleanupTestCase() puts them back.
        m_searchPaths = QIcon::themeSearchPaths();
        m_themeName = QIcon::themeName();
        m_palette = QGuiApplication::palette();
    }
    void cleanupTestCase()
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
        QGuiApplication::setPalette(m_palette);
    }

    void readableOnEitherPalette_data()
    {
        QTest::addColumn<bool>("themed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("expected"); // "light", "dark" or "orange"
        QTest::newRow("our drawing, dark palette") << false << "zoom-in" << true << "light";
        QTest::newRow("our drawing, light palette") << false << "zoom-in" << false << "dark";
        QTest::newRow("dark theme glyph, dark palette") << true << "zoom-in" << true << "light";
        QTest::newRow("dark theme glyph, light palette") << true << "zoom-in" << false << "dark";
        QTest::newRow("coloured theme icon kept") << true << "document-save" << true << "orange";
    }

    void readableOnEitherPalette()
    {
        QFETCH(bool, themed);
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QString, expected);
        QIcon::setThemeSearchPaths(themed ? QStringList{m_themes.path()} : QStringList{});
        QIcon::setThemeName(themed ? QStringLiteral("lmtest") : QStringLiteral("none"));
        // Confirms the setup: the icon comes from the theme in the themed rows and can't in the
        // others, whatever the machine has installed.
        QCOMPARE(QIcon::hasThemeIcon(name), themed);
        QGuiApplication::setPalette(dark ? paletteWith(QColor(66, 66, 66), QColor(226, 226, 226))
                                         : paletteWith(QColor(239, 239, 239), QColor(20, 20, 20)));
        const QImage image = LMThemeIcon::fromTheme(name).pixmap(QSize(16, 16), 1.0).toImage();
        QVERIFY(!image.isNull());
        const double grey = glyphGrey(image);
        // The limits leave room around the palettes' text colours, 226 on dark and 20 on light.
        // The orange picture is compared exactly, since a coloured icon must not be recoloured at
        // all.
        if (expected == QLatin1String("light"))
            QVERIFY2(grey > 180.0, qPrintable(QString::number(grey)));
        else if (expected == QLatin1String("dark"))
            QVERIFY2(grey >= 0.0 && grey < 80.0, qPrintable(QString::number(grey)));
        else
            QCOMPARE(image.convertToFormat(QImage::Format_ARGB32).pixelColor(8, 8), QColor(255, 140, 0));
    }

    // Our drawing at 2x is drawn at 32 pixels, with edges as sharp as at 1x.
    void crispAtTwiceTheDensity()
    {
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QStringLiteral("none"));
        const QIcon icon = LMThemeIcon::fromTheme(QStringLiteral("zoom-in"));
        const QPixmap single = icon.pixmap(QSize(16, 16), 1.0);
        const QPixmap doubled = icon.pixmap(QSize(16, 16), 2.0);
        // 16 logical pixels at a ratio of 2 are 32 device pixels; the ratio is checked too, so
        // that the picture is still laid out at 16.
        QCOMPARE(doubled.size(), QSize(32, 32));
        QCOMPARE(doubled.devicePixelRatio(), 2.0);
        // Enlarging the 1x picture would make twice as many half-covered pixels per edge
        // length; a drawing at 32 pixels keeps about the same share as at 16.
        const auto partial = [](const QImage &image) {
            int count = 0;
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < argb.height(); ++y)
                for (int x = 0; x < argb.width(); ++x)
                    count += qAlpha(argb.pixel(x, y)) > 30 && qAlpha(argb.pixel(x, y)) < 225;
            return count;
        };
        // The 1x picture enlarged smoothly is what a blurred icon would look like, so the real 2x
        // drawing must have fewer soft pixels than it.
        const QImage enlarged = single.toImage().scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(partial(doubled.toImage()) < partial(enlarged),
                 qPrintable(QStringLiteral("%1 vs %2").arg(partial(doubled.toImage())).arg(partial(enlarged))));
    }

    void disabledIsDimmer()
    {
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QStringLiteral("none"));
        QGuiApplication::setPalette(paletteWith(QColor(66, 66, 66), QColor(226, 226, 226)));
        const QIcon icon = LMThemeIcon::fromTheme(QStringLiteral("zoom-in"));
        const double normal = glyphGrey(icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage());
        const double disabled = glyphGrey(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage());
        // The palette gives 226 for normal text and 128 for disabled, 98 apart; asking for 40
        // proves a visible difference without fixing the exact shade.
        QVERIFY2(disabled < normal - 40.0, qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(normal)));
    }
};

LM_REGISTER_TEST(TestThemeIcon);
#include "tst_themeicon.moc"
