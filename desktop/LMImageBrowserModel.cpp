#include "LMImageBrowserModel.h"

#include "LMImageBrowserView.h"
#include "LMThumbnailLoader.h"

#include <QSet>
#include <algorithm>
#include <limits>

LMImageBrowserModel::LMImageBrowserModel(LMImageBrowserView *browser)
    : QAbstractListModel(browser)
    , m_browser(browser)
    , m_loader(new LMThumbnailLoader(kThumbnailBound, this))
{
    connect(m_loader, &LMThumbnailLoader::thumbnailReady, this, &LMImageBrowserModel::thumbnailReady);
}

LMImageBrowserModel::~LMImageBrowserModel() = default;

void LMImageBrowserModel::reload()
{
    beginResetModel();
    m_loader->clearRequests();
    m_pendingRows.clear();
    m_rows.clear();
    if (m_dataSource) {
        const qint64 count = std::clamp<qint64>(m_dataSource->numberOfItemsInImageBrowser(m_browser), 0,
                                                std::numeric_limits<int>::max());
        m_rows.resize(size_t(count));
        for (qint64 i = 0; i < count; ++i) {
            Row &row = m_rows[size_t(i)];
            row.item = m_dataSource->imageBrowserItemAtIndex(m_browser, i);
            if (row.item) {
                row.title = row.item->imageTitle();
                row.path = row.item->imageRepresentation();
            } else {
                row.state = ThumbnailFailed;
            }
        }
    }
    endResetModel();
}

std::shared_ptr<LMImageBrowserItem> LMImageBrowserModel::itemAt(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].item : nullptr;
}

QPixmap LMImageBrowserModel::thumbnail(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].pixmap : QPixmap();
}

LMImageBrowserModel::ThumbnailState LMImageBrowserModel::thumbnailState(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].state : ThumbnailNone;
}

QList<int> LMImageBrowserModel::wantedRows(int first, int last) const
{
    QList<int> rows;
    const int count = int(m_rows.size());
    first = qMax(first, 0);
    last = qMin(last, count - 1);
    if (last < first)
        return rows;
    const int lookAhead = qMax(kMinimumLookAhead, last - first + 1);
    for (int row = first; row <= last; ++row)
        rows.append(row);
    for (int step = 1; step <= lookAhead; ++step) {
        if (last + step < count)
            rows.append(last + step);
        if (first - step >= 0)
            rows.append(first - step);
    }
    return rows;
}

void LMImageBrowserModel::setVisibleRows(int first, int last)
{
    const QList<int> wanted = wantedRows(first, last);
    const QSet<int> wantedSet(wanted.cbegin(), wanted.cend());

    // Requests for rows that left the neighbourhood are withdrawn; far thumbnails freed.
    for (auto it = m_pendingRows.begin(); it != m_pendingRows.end();) {
        if (!wantedSet.contains(it.value())) {
            m_rows[size_t(it.value())].state = ThumbnailNone;
            it = m_pendingRows.erase(it);
        } else {
            ++it;
        }
    }
    const int keepFirst = first - kKeepAround;
    const int keepLast = last + kKeepAround;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].state == ThumbnailReady && (int(row) < keepFirst || int(row) > keepLast))
            forget(int(row));
    }

    QList<LMThumbnailRequest> requests;
    for (int row : wanted) {
        request(row);
        const Row &r = m_rows[size_t(row)];
        if (r.state == ThumbnailPending)
            requests.append({r.ticket, r.path});
    }
    m_loader->setRequests(requests);
}

void LMImageBrowserModel::request(int row)
{
    Row &r = m_rows[size_t(row)];
    if (r.state != ThumbnailNone)
        return;
    // The item gives a new identity each time it is shown afresh: no thumbnail is ever
    // taken from an earlier showing.
    r.uid = r.item->imageUID();
    r.ticket = m_nextTicket++;
    r.state = ThumbnailPending;
    m_pendingRows.insert(r.ticket, row);
}

void LMImageBrowserModel::forget(int row)
{
    Row &r = m_rows[size_t(row)];
    r.pixmap = QPixmap();
    r.state = ThumbnailNone;
}

void LMImageBrowserModel::thumbnailReady(quint64 ticket, const QImage &image)
{
    const auto it = m_pendingRows.constFind(ticket);
    if (it == m_pendingRows.cend())
        return; // from before a reload, or for a row no longer near the view
    const int row = it.value();
    m_pendingRows.erase(it);
    Row &r = m_rows[size_t(row)];
    r.pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    r.state = image.isNull() ? ThumbnailFailed : ThumbnailReady;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DecorationRole, ThumbnailStateRole});
}

int LMImageBrowserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LMImageBrowserModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.title;
    case Qt::ToolTipRole:
        return r.path;
    case Qt::DecorationRole:
        return r.state == ThumbnailReady ? QVariant(r.pixmap) : QVariant();
    case ThumbnailStateRole:
        return int(r.state);
    case ImageUIDRole:
        return r.uid;
    default:
        return {};
    }
}

Qt::ItemFlags LMImageBrowserModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
