#include "LMTestRegistry.h"

#include "LMAboutWndController.h"
#include "LMHelpCommands.h"
#include "LMHelpService.h"
#include "LMRecordingWorkspace.h"
#include "LMTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// The About window on a real window system: what it shows, one window for the run, and
// application-modal: while it is open the main window takes no mouse or key input, and
// closing it returns control.
class TestAboutWindow : public QObject
{
    Q_OBJECT

private:
    // A main window with a button and the Help menu's three items.
    struct MainWindow {
        QMainWindow window;
        QPushButton *button = new QPushButton(QStringLiteral("Press"));
        QAction *help = new QAction(QStringLiteral("Help"), &window);
        QAction *feedback = new QAction(QStringLiteral("Feedback"), &window);
        QAction *about = new QAction(QStringLiteral("About"), &window);
        LMHelpCommands *commands = nullptr;
        int pressed = 0;
        MainWindow()
        {
            window.setCentralWidget(button);
            window.resize(400, 300);
            QObject::connect(button, &QPushButton::clicked, [this] { ++pressed; });
            commands = new LMHelpCommands(help, feedback, about, &window);
        }
        // Clicks the button and types Space on it, as the window system delivers them.
        void pressButton()
        {
            QWindow *handle = window.windowHandle();
            const QPoint centre = button->mapTo(&window, button->rect().center());
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, centre);
            QTest::keyClick(handle, Qt::Key_Space);
            QApplication::processEvents();
        }
    };

    // Runs check inside the modal run of the About window, then closes it with close.
    static void whileAboutIsOpen(MainWindow &main, std::function<void(LMAboutWndController *)> check,
                                 std::function<void(LMAboutWndController *)> close)
    {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto *about = qobject_cast<LMAboutWndController *>(QApplication::activeModalWidget());
            if (about && QTest::qWaitForWindowExposed(about)) {
                check(about);
                checked = true;
                close(about);
            } else if (about) {
                about->reject();
            }
        });
        main.about->trigger();
        QVERIFY2(checked, "the About window did not run modally");
    }

private slots:
    void showsNameVersionCopyrightAndImage()
    {
        MainWindow main;
        main.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        LMRecordingWorkspace workspace;
        whileAboutIsOpen(main, [](LMAboutWndController *about) {
            const auto text = [about](const char *name) { return about->findChild<QLabel *>(QLatin1String(name))->text(); };
            QCOMPARE(text("_name"), QStringLiteral("Tessivo Lumora"));
            QCOMPARE(text("_version"), QStringLiteral("Version 3.0.0"));
            QFile copyright(QStringLiteral(":/copyright.txt"));
            QVERIFY(copyright.open(QIODevice::ReadOnly));
            QCOMPARE(text("_copyRight"), QString::fromUtf8(copyright.readAll()).trimmed());
            QVERIFY(text("_copyRight").contains(QStringLiteral("Tessivo")));
            const QPixmap image = about->findChild<QLabel *>(QStringLiteral("_image"))->pixmap();
            QVERIFY(!image.isNull());
            QCOMPARE(image.deviceIndependentSize().toSize(), QSize(128, 128));
            QCOMPARE(image.width(), qRound(128 * about->devicePixelRatioF()));
            QVERIFY(about->windowModality() == Qt::ApplicationModal);
            QPushButton *more = about->findChild<QPushButton *>(QStringLiteral("_moreInfo"));
            QVERIFY(!more->accessibleName().isEmpty() && !more->toolTip().isEmpty());
            QTest::mouseClick(more, Qt::LeftButton);
        }, [](LMAboutWndController *about) { about->close(); });
        QCOMPARE(workspace.urls, QList<QUrl>{LMHelpService::productPage()});
    }

    void modalUntilClosed_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("closed") << false;
        QTest::newRow("Escape") << true;
    }
    void modalUntilClosed()
    {
        QFETCH(bool, byEscape);
        MainWindow main;
        main.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        main.pressButton();
        QCOMPARE(main.pressed, 2);
        main.pressed = 0;
        whileAboutIsOpen(main, [&main](LMAboutWndController *about) {
            QCOMPARE(QApplication::activeModalWidget(), about);
            main.pressButton();
            QCOMPARE(main.pressed, 0);
        }, [byEscape](LMAboutWndController *about) {
            if (byEscape)
                QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
            else
                about->close();
        });
        QVERIFY(!main.commands->aboutWndCtrl()->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        main.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main.window));
        main.pressButton();
        QCOMPARE(main.pressed, 2);
    }

    // Each About shows the same window again.
    void oneWindowForTheRun()
    {
        MainWindow main;
        main.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        QVERIFY(!main.commands->aboutWndCtrl());
        LMAboutWndController *first = nullptr;
        whileAboutIsOpen(main, [&first](LMAboutWndController *about) { first = about; },
                         [](LMAboutWndController *about) { about->close(); });
        QVERIFY(first);
        whileAboutIsOpen(main, [first](LMAboutWndController *about) { QCOMPARE(about, first); },
                         [](LMAboutWndController *about) { about->close(); });
        QCOMPARE(main.window.findChildren<LMAboutWndController *>().size(), 1);
    }

    // The two other items open the help copy and the support page.
    void helpAndFeedbackItems()
    {
        MainWindow main;
        LMRecordingWorkspace workspace;
        main.help->trigger();
        main.feedback->trigger();
        QCOMPARE(workspace.files, QStringList{LMHelpService::helpCopyPath()});
        QCOMPARE(workspace.urls, QList<QUrl>{LMHelpService::supportPage()});
    }
};

LM_REGISTER_TEST(TestAboutWindow);
#include "win_about.moc"
