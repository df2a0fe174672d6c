#include "LMTestRegistry.h"
#include "tst_imagebrowserfixture.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QTest>
#include <QUrl>

namespace {

std::unique_ptr<QMimeData> fileDrag(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Sends enter, move and (when asked) drop to the viewport, as a drag from another
// program would; answers whether the last event was accepted.
bool dragOver(LMImageBrowserView &view, const QMimeData *data, const QPoint &point, bool drop,
              Qt::DropAction *action = nullptr)
{
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    if (action)
        *action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    if (!drop || !move.isAccepted())
        return move.isAccepted();
    QDropEvent dropped(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &dropped);
    return dropped.isAccepted();
}

// A browser whose drags, instead of running Qt's drag loop (which the offscreen platform
// does not have), move over `dropPoint` and drop there, as the pointer would.
class ScriptedDragBrowser : public LMImageBrowserView
{
public:
    QPoint dropPoint;
    int drags = 0;

protected:
    Qt::DropAction execDrag(QDrag *drag) override
    {
        ++drags;
        Qt::DropAction action = Qt::IgnoreAction;
        if (dragOver(*this, drag->mimeData(), dropPoint - QPoint(20, 0), false) &&
            dragOver(*this, drag->mimeData(), dropPoint, true, &action))
            action = Qt::MoveAction;
        drag->deleteLater();
        return action;
    }
};

} // namespace

// Drops of files and reordering drags within the strip.
class TestImageBrowserDrops : public QObject
{
    Q_OBJECT

private slots:
    void dropIndexUnderThePointer_data()
    {
        QTest::addColumn<int>("row");   // the cell the pointer is in (-1: past the last)
        QTest::addColumn<int>("offset"); // from the cell's centre, along the strip
        QTest::addColumn<qint64>("expected");
        QTest::newRow("left half of the first") << 0 << -20 << qint64(0);
        QTest::newRow("right half of the first") << 0 << 20 << qint64(1);
        QTest::newRow("left half of the third") << 2 << -1 << qint64(2);
        QTest::newRow("exactly on a centre") << 2 << 0 << qint64(3);
        QTest::newRow("right half of the last") << 3 << 10 << qint64(4);
        QTest::newRow("past the end") << -1 << 0 << qint64(4);
    }

    void dropIndexUnderThePointer()
    {
        QFETCH(int, row);
        QFETCH(int, offset);
        QFETCH(qint64, expected);
        BrowserFixture f(4, QSize(800, 150));
        const QPoint point = row < 0 ? QPoint(f.cell(3).right() + 60, f.centre(3).y())
                                     : f.centre(row) + QPoint(offset, 0);
        const auto data = fileDrag({f.host.items[0]->imageRepresentation()});

        QVERIFY(dragOver(f.view, data.get(), point, true));
        QCOMPARE(f.view.indexAtLocationOfDroppedItem(), expected);
        QCOMPARE(f.host.performedAt, QList<qint64>{expected});
        QCOMPARE(f.host.entered, 1);
        QVERIFY(f.host.updated >= 1);
    }

    void tallStripRunsTopToBottom()
    {
        BrowserFixture f(4, QSize(150, 600));
        QCOMPARE(f.view.flow(), QListView::TopToBottom);
        QVERIFY(f.cell(1).top() > f.cell(0).top());
        const auto data = fileDrag({f.host.items[0]->imageRepresentation()});
        QVERIFY(dragOver(f.view, data.get(), f.centre(1) + QPoint(0, 10), true));
        QCOMPARE(f.host.performedAt, QList<qint64>{2});
        QVERIFY(dragOver(f.view, data.get(), f.centre(1) - QPoint(0, 10), true));
        QCOMPARE(f.host.performedAt.last(), qint64(1));
    }

    void dropIndexInAnEmptyStripIsZero()
    {
        BrowserFixture f(0);
        const auto data = fileDrag({QStringLiteral("/tmp/x.jpg")});
        QVERIFY(dragOver(f.view, data.get(), QPoint(100, 50), true));
        QCOMPARE(f.host.performedAt, QList<qint64>{0});
    }

    void destinationDecidesTheOperation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("copy") << int(Qt::CopyAction);
        QTest::newRow("no operation") << int(Qt::IgnoreAction);
    }

    void destinationDecidesTheOperation()
    {
        QFETCH(int, answer);
        BrowserFixture f(3);
        f.host.updateAnswer = Qt::DropAction(answer);
        const auto data = fileDrag({QStringLiteral("/tmp/a.jpg")});
        Qt::DropAction action = Qt::IgnoreAction;
        const bool accepted = dragOver(f.view, data.get(), f.centre(1), false, &action);
        QCOMPARE(accepted, answer != Qt::IgnoreAction);
        QCOMPARE(int(action), answer);
        // Entering is accepted whatever draggingEntered answers, so moves are delivered.
        QCOMPARE(f.host.entered, 1);
        QCOMPARE(f.host.updated, 1);
        QVERIFY(f.host.performedAt.isEmpty());
    }

    void otherDataIsRefusedWithoutAsking()
    {
        BrowserFixture f(3);
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QVERIFY(!dragOver(f.view, &text, f.centre(1), true));
        QCOMPARE(f.host.entered, 0);
        QCOMPARE(f.host.updated, 0);
        QVERIFY(f.host.performedAt.isEmpty());
    }

    void reorderMarkerFromElsewhereIsNotAMove()
    {
        // "KRDragType" data that this strip did not start (another browser's drag) is not
        // taken for a reorder of this strip's photos.
        BrowserFixture f(3);
        QMimeData foreign;
        foreign.setData(QString::fromLatin1(kLMDragType), "1");
        QVERIFY(!dragOver(f.view, &foreign, f.centre(1), true));
        QVERIFY(f.host.moves.isEmpty());
    }

    void internalDragReordersAndSelectsTheMovedPhotos()
    {
        BrowserFixtureOf<ScriptedDragBrowser> f(5, QSize(800, 150));
        f.host.writeAnswer = 1;
        QList<FakeBrowserItem *> before;
        for (const auto &item : f.host.items)
            before.append(item.get());
        f.view.setSelectionIndexes({1, 3}, false);
        const int reportsBefore = f.host.selectionReports;
        f.view.dropPoint = QPoint(f.cell(4).right() - 5, f.centre(4).y()); // past the centre of the last

        pressAndMove(f.view.viewport(), f.centre(1), f.centre(1) + QPoint(40, 0));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.view.dropPoint);

        QCOMPARE(f.view.drags, 1);
        QCOMPARE(f.host.moves.size(), 1);
        QCOMPARE(f.host.moves[0].first, (QList<qint64>{1, 3}));
        QCOMPARE(f.host.moves[0].second, qint64(5));
        // a c e b d: the moved photos stand together at the end, in their former order.
        const QList<FakeBrowserItem *> expected = {before[0], before[2], before[4], before[1], before[3]};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.host.items[i].get(), expected[i]);
        QCOMPARE(f.model()->index(3).data().toString(), QStringLiteral("photo1.jpg"));
        // The moved photos are the new selection, announced once; the release that ended
        // the drag does not reduce it.
        QCOMPARE(f.view.selectionIndexes(), (QList<qint64>{3, 4}));
        QCOMPARE(f.host.selectionReports, reportsBefore + 1);
        QVERIFY(f.host.performedAt.isEmpty());
    }

    void internalDragRefusedWithoutReordering()
    {
        BrowserFixtureOf<ScriptedDragBrowser> f(4, QSize(800, 150));
        f.host.writeAnswer = 1;
        f.view.setAllowsReordering(false);
        f.view.setSelectionIndexes({0}, false);
        f.view.dropPoint = f.centre(3);
        pressAndMove(f.view.viewport(), f.centre(0), f.centre(0) + QPoint(40, 0));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.view.dropPoint);
        QCOMPARE(f.view.drags, 1); // still a drag source, as for dragging photos elsewhere
        QVERIFY(f.host.moves.isEmpty());
        QCOMPARE(f.view.selectionIndexes(), QList<qint64>{0});
    }

    void noDragWhenTheDataSourceWritesNothing()
    {
        BrowserFixtureOf<ScriptedDragBrowser> f(3);
        f.view.setSelectionIndexes({0, 1}, false);
        pressAndMove(f.view.viewport(), f.centre(0), f.centre(0) + QPoint(40, 0));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.centre(0) + QPoint(40, 0));
        QCOMPARE(f.view.drags, 0);
        QCOMPARE(f.view.selectionIndexes(), (QList<qint64>{0, 1}));
    }
};

LM_REGISTER_TEST(TestImageBrowserDrops);
#include "tst_imagebrowserdrops.moc"
