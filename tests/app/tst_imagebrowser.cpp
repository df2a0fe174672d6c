#include "LMTestRegistry.h"
#include "tst_imagebrowserfixture.h"

#include <QSignalSpy>
#include <QTest>

// Clicks on a multiple selection, the Control-key rule and how selection changes reach
// the delegate.
class TestImageBrowserSelection : public QObject
{
    Q_OBJECT

private slots:
    void clickOnSelectedPhoto_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("plain click reduces to the clicked photo") << int(Qt::NoModifier) << QList<qint64>{1};
        QTest::newRow("control click toggles, release keeps the rest") << int(Qt::ControlModifier)
                                                                        << QList<qint64>{0, 2};
    }

    void clickOnSelectedPhoto()
    {
        QFETCH(int, modifiers);
        QFETCH(QList<qint64>, expected);
        BrowserFixture f(5);
        f.view.setSelectionIndexes({0, 1, 2}, false);
        const int reportsBefore = f.host.selectionReports;
        const auto mods = Qt::KeyboardModifiers(modifiers);

        QTest::mousePress(f.view.viewport(), Qt::LeftButton, mods, f.centre(1));
        // While the button is down the whole selection stays, ready to be dragged.
        if (mods == Qt::NoModifier)
            QCOMPARE(f.view.selectionIndexes(), (QList<qint64>{0, 1, 2}));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, mods, f.centre(1));

        QCOMPARE(f.view.selectionIndexes(), expected);
        QCOMPARE(f.host.selectionReports, reportsBefore + 1);
    }

    void shiftClickDoesNotReduce()
    {
        BrowserFixture f(5);
        f.view.setSelectionIndexes({0, 1, 2}, false);
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.centre(1));
        QVERIFY2(f.view.selectionIndexes().size() > 1, "a Shift-click must not reduce the selection");
    }

    void pressAndDragDoesNotReduce_data()
    {
        QTest::addColumn<int>("distance");
        QTest::newRow("a drag") << 30;
        QTest::newRow("a move shorter than Qt's drag distance") << 3;
    }

    void pressAndDragDoesNotReduce()
    {
        QFETCH(int, distance);
        BrowserFixture f(5);
        f.view.setSelectionIndexes({0, 1, 2}, false);
        const QPoint end = f.centre(1) + QPoint(distance, 0);
        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, f.centre(1));
        QTest::mouseMove(f.view.viewport(), f.centre(1) + QPoint(1, 0));
        QTest::mouseMove(f.view.viewport(), end);
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(f.view.selectionIndexes(), (QList<qint64>{0, 1, 2}));

        // The flag is cleared by that release: the next plain click reduces again.
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(2));
        QCOMPARE(f.view.selectionIndexes(), QList<qint64>{2});
    }

    void plainClickOnUnselectedPhotoSelectsIt()
    {
        BrowserFixture f(5);
        f.view.setSelectionIndexes({0, 1}, false);
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(3));
        QCOMPARE(f.view.selectionIndexes(), QList<qint64>{3});
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<qint64>>("selection");
        QTest::addColumn<bool>("removes");
        const QList<qint64> all{0, 1, 2, 3};
        const QList<qint64> start{1, 3};
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << all << false;
        QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << all
                                      << false;
        QTest::newRow("Ctrl+B does nothing") << int(Qt::Key_B) << int(Qt::ControlModifier) << start << false;
        QTest::newRow("Ctrl+Space does nothing") << int(Qt::Key_Space) << int(Qt::ControlModifier) << start
                                                 << false;
        QTest::newRow("Ctrl+Delete does nothing") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << start
                                                  << false;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << start << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << start << true;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QList<qint64>, selection);
        QFETCH(bool, removes);
        BrowserFixture f(4);
        f.view.setFocus();
        f.view.setSelectionIndexes({1, 3}, false);

        QTest::keyClick(&f.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(f.view.selectionIndexes(), selection);
        const QList<QList<qint64>> removals = removes ? QList<QList<qint64>>{{1, 3}} : QList<QList<qint64>>{};
        QCOMPARE(f.host.removals, removals);
    }

    void controlKeysAreConsumed()
    {
        BrowserFixture f(3);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"));
        QCoreApplication::sendEvent(&f.view, &key);
        QVERIFY(key.isAccepted());
    }

    void deleteWithoutSelectionAsksNothing()
    {
        BrowserFixture f(3);
        QTest::keyClick(&f.view, Qt::Key_Delete);
        QVERIFY(f.host.removals.isEmpty());
    }

    void arrowKeysMoveTheSelection()
    {
        BrowserFixture f(4);
        f.view.setSelectionIndexes({1}, false);
        const int reportsBefore = f.host.selectionReports;
        QTest::keyClick(&f.view, Qt::Key_Right);
        QCOMPARE(f.view.selectionIndexes(), QList<qint64>{2});
        QCOMPARE(f.host.selectionReports, reportsBefore + 1);
    }

    void programmaticSelectionIsReportedOnce()
    {
        BrowserFixture f(5);
        QCOMPARE(f.host.selectionReports, 0);

        f.view.setSelectionIndexes({3, 1, 2}, false);
        QCOMPARE(f.view.selectionIndexes(), (QList<qint64>{1, 2, 3}));
        QCOMPARE(f.host.selectionReports, 1);

        f.view.setSelectionIndexes({1, 2, 3}, false); // the same again is still announced
        QCOMPARE(f.host.selectionReports, 2);

        f.view.setSelectionIndexes({0, 4}, true);
        QCOMPARE(f.view.selectionIndexes(), (QList<qint64>{0, 1, 2, 3, 4}));
        QCOMPARE(f.host.selectionReports, 3);

        f.view.setSelectionIndexes({7, -1, 2}, false); // out-of-range indexes are dropped
        QCOMPARE(f.view.selectionIndexes(), QList<qint64>{2});
        QCOMPARE(f.host.selectionReports, 4);
    }

    void reloadClearsTheSelectionAndSaysSoOnce()
    {
        BrowserFixture f(5);
        f.view.setSelectionIndexes({1, 2}, false);
        const int reportsBefore = f.host.selectionReports;

        f.host.items.removeAt(1);
        f.view.reloadData();
        QCOMPARE(f.view.model()->rowCount(), 4);
        QVERIFY(f.view.selectionIndexes().isEmpty());
        QCOMPARE(f.host.selectionReports, reportsBefore + 1);

        f.view.reloadData(); // nothing selected: nothing to report
        QCOMPARE(f.host.selectionReports, reportsBefore + 1);
    }

    void selectAllIsReportedOnce()
    {
        BrowserFixture f(5);
        QTest::keyClick(&f.view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.view.selectionIndexes().size(), 5);
        QCOMPARE(f.host.selectionReports, 1);
    }

    void singleSelectionKeepsOnePhoto()
    {
        BrowserFixture f(4);
        f.view.setAllowsMultipleSelection(false);
        f.view.setSelectionIndexes({2, 1}, false);
        QCOMPARE(f.view.selectionIndexes(), QList<qint64>{1});
    }

    void itemsAndTitlesComeFromTheDataSource()
    {
        BrowserFixture f(3);
        QCOMPARE(f.view.model()->rowCount(), 3);
        QCOMPARE(f.model()->index(2).data().toString(), QStringLiteral("photo2.jpg"));
        QCOMPARE(f.view.indexOfItemAtPoint(f.centre(2)), 2);
        QCOMPARE(f.view.indexOfItemAtPoint(QPoint(f.cell(2).right() + 200, 10)), -1);
    }
};

LM_REGISTER_TEST(TestImageBrowserSelection);
#include "tst_imagebrowser.moc"
