#pragma once

#include "LMImageBrowserModel.h"
#include "LMImageBrowserView.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A strip item over a file; counts the identities it hands out.
class FakeBrowserItem : public LMImageBrowserItem
{
public:
    explicit FakeBrowserItem(const QString &path) : m_path(path) {}
    QString imageRepresentation() const override { return m_path; }
    QString imageUID() override { return m_path + QLatin1Char('_') + QString::number(++uidCalls); }
    QString imageTitle() const override { return QDir(m_path).dirName(); }
    int uidCalls = 0;

private:
    QString m_path;
};

// Data source, delegate and dragging destination of a browser, recording what it is asked.
class FakeBrowserHost : public LMImageBrowserDataSource,
                        public LMImageBrowserDelegate,
                        public LMImageBrowserDraggingDestination
{
public:
    QList<std::shared_ptr<FakeBrowserItem>> items;
    int selectionReports = 0;
    QList<QList<qint64>> removals;
    QList<QPair<QList<qint64>, qint64>> moves;
    qint64 writeAnswer = -1; // -1: no answer, so no drag starts
    int entered = 0;
    int updated = 0;
    Qt::DropAction updateAnswer = Qt::CopyAction;
    QList<qint64> performedAt; // drop index seen by each performDragOperation
    LMImageBrowserView *browser = nullptr;

    qint64 numberOfItemsInImageBrowser(LMImageBrowserView *) override { return items.size(); }
    std::shared_ptr<LMImageBrowserItem> imageBrowserItemAtIndex(LMImageBrowserView *, qint64 index) override
    {
        return index >= 0 && index < items.size() ? items[index] : nullptr;
    }
    qint64 imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *, const QList<qint64> &indexes,
                                                       QMimeData *pasteboard) override
    {
        if (writeAnswer > 0)
            pasteboard->setData(QString::fromLatin1(kLMDragType), QByteArray::number(indexes.size()));
        return writeAnswer > 0 ? indexes.size() : writeAnswer;
    }
    // Highest index first, each taken out and the collected ones inserted at the target.
    bool imageBrowserMoveItemsAtIndexesToIndex(LMImageBrowserView *, const QList<qint64> &indexes,
                                               qint64 destination) override
    {
        moves.append({indexes, destination});
        QList<qint64> sorted = indexes;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QList<std::shared_ptr<FakeBrowserItem>> taken;
        for (qint64 j : sorted) {
            if (j < destination)
                --destination;
            taken.append(items.takeAt(j));
        }
        for (const auto &item : taken)
            items.insert(destination, item);
        return true;
    }
    void imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *, const QList<qint64> &indexes) override
    {
        removals.append(indexes);
    }
    void imageBrowserSelectionDidChange(LMImageBrowserView *) override { ++selectionReports; }
    Qt::DropAction draggingEntered(const QMimeData *) override
    {
        ++entered;
        return Qt::IgnoreAction;
    }
    Qt::DropAction draggingUpdated(const QMimeData *data) override
    {
        ++updated;
        return data->hasUrls() ? updateAnswer : Qt::MoveAction;
    }
    bool performDragOperation(const QMimeData *) override
    {
        performedAt.append(browser->indexAtLocationOfDroppedItem());
        return true;
    }
};

// Small photos in a temporary folder, one colour each.
inline QString writeColouredPhoto(const QString &folder, const QString &name, const QColor &colour,
                                  const QSize &size = QSize(300, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "JPEG", 95))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Presses at `from` and moves with the button held to `to`: Qt's item views enter their
// dragging state on the first move and start the drag on a later one.
inline void pressAndMove(QWidget *viewport, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(2, 0));
    QTest::mouseMove(viewport, to);
}

// A shown browser of `count` photos, with its host as data source, delegate and destination.
template<typename View>
struct BrowserFixtureOf
{
    QTemporaryDir folder;
    FakeBrowserHost host;
    View view;

    explicit BrowserFixtureOf(int count, const QSize &viewSize = QSize(640, 150))
    {
        for (int i = 0; i < count; ++i) {
            const QColor colour = QColor::fromHsv((i * 47) % 360, 200, 220);
            host.items.append(std::make_shared<FakeBrowserItem>(
                writeColouredPhoto(folder.path(), QStringLiteral("photo%1.jpg").arg(i), colour)));
        }
        host.browser = &view;
        view.setDataSource(&host);
        view.setDelegate(&host);
        view.setDraggingDestinationDelegate(&host);
        view.resize(viewSize);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("browser window not exposed");
        view.reloadData();
    }

    LMImageBrowserModel *model() const { return static_cast<LMImageBrowserModel *>(view.model()); }
    QRect cell(int row) const { return view.visualRect(model()->index(row)); }
    QPoint centre(int row) const { return cell(row).center(); }
};

using BrowserFixture = BrowserFixtureOf<LMImageBrowserView>;
