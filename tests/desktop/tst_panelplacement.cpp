/*
 * Checks the corner at which a panel of 520 by 320 opens, given the opener's rectangle and the
 * usable area of its screen. The rows show the order of choice: right of the opener, then left,
 * then over it on the roomier side, kept within the screen.
 */
#include "LMPanelPlacement.h"
#include "LMTestRegistry.h"

#include <QTest>

// Where a floating panel opens for the window that opens it, on that window's screen.
class TestPanelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void besideTheOpener_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("opener");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1600, 1000);
        // The opener ends at 40 + 900 = 940, and 940 + 520 = 1460 still fits in 1600.
        QTest::newRow("right of it, level with its top") << screen << QRect(40, 60, 900, 700) << QPoint(940, 60);
        QTest::newRow("left of it") << screen << QRect(700, 60, 900, 700) << QPoint(180, 60);
        // Neither side has 520 free, so the panel ends at the screen's right edge: 1600 - 520 =
        // 1080.
        QTest::newRow("over it, more room on the right") << screen << QRect(0, 0, 1500, 900) << QPoint(1080, 0);
        QTest::newRow("over it, more room on the left") << screen << QRect(300, 0, 1250, 900) << QPoint(0, 0);
        QTest::newRow("raised off the bottom") << screen << QRect(40, 900, 900, 100) << QPoint(940, 680);
        QTest::newRow("window partly off the top") << screen << QRect(40, -200, 900, 700) << QPoint(940, 0);
        QTest::newRow("second screen, right of it") << QRect(1600, 24, 1280, 1000) << QRect(1700, 100, 600, 500)
                                                    << QPoint(2300, 100);
        QTest::newRow("second screen, over it") << QRect(1600, 24, 1280, 1000) << QRect(1600, 24, 1280, 1000)
                                                << QPoint(2360, 24);
        // Aligning right would give 400 - 520 = -120; the top left corner wins, keeping the title
        // bar reachable.
        QTest::newRow("screen smaller than the panel") << QRect(0, 0, 400, 300) << QRect(0, 0, 400, 300)
                                                       << QPoint(0, 0);
    }
    void besideTheOpener()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, opener);
        QFETCH(QPoint, expected);
        QCOMPARE(LMPanelPlacement::besideOpener(QSize(520, 320), opener, available), expected);
    }
};

LM_REGISTER_TEST(TestPanelPlacement);
#include "tst_panelplacement.moc"
