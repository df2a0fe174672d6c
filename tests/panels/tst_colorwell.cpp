/*
 * Drives a colour well by mouse and keyboard and checks the QColorDialog it opens. Colours flow
 * both ways: a pick in the dialog reaches the well and is emitted as colorChanged, while
 * setColor() reaches the swatch and an open dialog without any signal. Every test builds its own
 * WellFixture, so no dialog is carried over to the next.
 */
#include "LMColorWell.h"
#include "LMTestRegistry.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The window is the well's parent and deletes it, so the raw pointer is valid as long as the
// fixture.
struct WellFixture {
    QWidget window;
    LMColorWell *well = new LMColorWell(&window);

    WellFixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(well);
        window.show();
    }
    // Searches the window's children on each call and gives null until the well has opened a
    // dialog.
    QColorDialog *dialog() const { return window.findChild<QColorDialog *>(); }
    QRgb swatchCentre() const
    {
        // grab() renders the widget itself, so other windows on the screen cannot affect the
        // pixel. The centre keeps clear of the border.
        const QImage image = well->grab().toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }
};

} // namespace

class TestColorWell : public QObject
{
    Q_OBJECT

private slots:
    void opensANonModalDialogWithAlpha()
    {
        WellFixture f;
        QVERIFY(!f.dialog());
        QTest::mouseClick(f.well, Qt::LeftButton);
        QColorDialog *dialog = f.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->testOption(QColorDialog::ShowAlphaChannel));
        QCOMPARE(dialog->currentColor(), f.well->color());
        // The main window stays usable while the dialog is open.
        QVERIFY(f.window.isEnabled());
    }

    void picksInTheDialogEmitWhileItIsOpen()
    {
        WellFixture f;
        QSignalSpy picked(f.well, &LMColorWell::colorChanged);
        QTest::mouseClick(f.well, Qt::LeftButton);
        // The dialog may pass through the new colour at the old alpha first.
        const QColor translucentRed(255, 0, 0, 77);
        f.dialog()->setCurrentColor(translucentRed);
        // One change may emit more than once, so the tests look at the last signal and at a
        // growing count, not at an exact number.
        QVERIFY(!picked.isEmpty());
        QCOMPARE(picked.last().at(0).value<QColor>(), translucentRed);
        QCOMPARE(f.well->color(), translucentRed);
        const qsizetype afterRed = picked.count();
        f.dialog()->setCurrentColor(Qt::green);
        QVERIFY(picked.count() > afterRed);
        QCOMPARE(picked.last().at(0).value<QColor>(), QColor(Qt::green));
        QVERIFY(f.dialog()->isVisible());
    }

    void settingTheColourShowsItAndEmitsNothing()
    {
        WellFixture f;
        QSignalSpy picked(f.well, &LMColorWell::colorChanged);
        f.well->setColor(Qt::red);
        QCOMPARE(f.swatchCentre(), QColor(Qt::red).rgb());
        QTest::mouseClick(f.well, Qt::LeftButton);
        // Now the dialog is open and has to follow. The change this causes in the dialog must not
        // come back as a pick, which the zero count at the end proves.
        f.well->setColor(Qt::yellow);
        QCOMPARE(f.dialog()->currentColor(), QColor(Qt::yellow));
        QCOMPARE(f.swatchCentre(), QColor(Qt::yellow).rgb());
        QCOMPARE(picked.count(), 0);
    }

    void opensFromTheKeyboardAndClosesWhenDisabled()
    {
        WellFixture f;
        // The policy is a set of bits, so Qt::StrongFocus passes as well.
        QVERIFY(f.well->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(f.well, Qt::Key_Space);
        QVERIFY(f.dialog() && f.dialog()->isVisible());
        f.well->setEnabled(false);
        // Waits for the dialog to go, and accepts both a deleted and a hidden one.
        QTRY_VERIFY(!f.dialog() || !f.dialog()->isVisible());
    }
};

LM_REGISTER_TEST(TestColorWell);
#include "tst_colorwell.moc"
