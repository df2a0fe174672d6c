#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <memory>
#include <vector>

class LMImageBrowserDataSource;
class LMImageBrowserItem;
class LMImageBrowserView;
class LMThumbnailLoader;

// The list behind an image browser. A reload asks the data source for the count and
// every item, and keeps them until the next reload, so the view never reads a list the
// data source is in the middle of changing. Thumbnails are made on demand for the rows
// the view shows (and a few around them), belong to one reload, and are dropped for rows
// far from the view; a row shown again after that asks its item for a new identity and
// decodes afresh.
class LMImageBrowserModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ThumbnailStateRole = Qt::UserRole + 1, // a ThumbnailState
        ImageUIDRole,                          // identity the current thumbnail was asked under
    };
    enum ThumbnailState { ThumbnailNone, ThumbnailPending, ThumbnailReady, ThumbnailFailed };

    // Largest thumbnail made: twice the cell's picture, for high-density screens.
    static constexpr QSize kThumbnailBound{220, 220};
    // Rows on each side of the view whose thumbnails are made ahead of scrolling.
    static constexpr int kMinimumLookAhead = 4;
    // Rows beyond the view whose finished thumbnails are kept.
    static constexpr int kKeepAround = 120;

    explicit LMImageBrowserModel(LMImageBrowserView *browser);
    ~LMImageBrowserModel() override;

    void setDataSource(LMImageBrowserDataSource *dataSource) { m_dataSource = dataSource; }
    void reload();

    std::shared_ptr<LMImageBrowserItem> itemAt(int row) const;
    QPixmap thumbnail(int row) const;
    ThumbnailState thumbnailState(int row) const;

    // The view shows rows first..last (last < first: nothing shown).
    void setVisibleRows(int first, int last);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    struct Row
    {
        std::shared_ptr<LMImageBrowserItem> item;
        QString title;
        QString path;
        ThumbnailState state = ThumbnailNone;
        quint64 ticket = 0;
        QString uid;
        QPixmap pixmap;
    };

    void request(int row);
    void forget(int row);
    void thumbnailReady(quint64 ticket, const QImage &image);
    QList<int> wantedRows(int first, int last) const;

    LMImageBrowserView *m_browser;
    LMImageBrowserDataSource *m_dataSource = nullptr;
    LMThumbnailLoader *m_loader;
    std::vector<Row> m_rows;
    QHash<quint64, int> m_pendingRows; // ticket -> row
    quint64 m_nextTicket = 1;
};
