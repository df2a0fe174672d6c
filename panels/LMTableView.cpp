#include "LMTableView.h"

#include "LMResourcePicture.h"
#include "LMTableViewCellDelegate.h"
#include "LMTableViewModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

LMTableView::LMTableView(QWidget *parent)
    : QTableView(parent)
    , m_model(new LMTableViewModel(this))
{
    setModel(m_model);
    setItemDelegate(new LMTableViewCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // Row heights follow the text; an empty text's row is one pixel high.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateRowHeights(); });
}

LMTableView::~LMTableView() = default;

void LMTableView::setDataSource(LMTableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void LMTableView::reloadData()
{
    const bool hadSelection = selectedRow() >= 0;
    m_model->reload();
    // A reset empties the selection without a signal; the data source still hears of it.
    if (hadSelection && m_dataSource)
        m_dataSource->tableViewSelectionDidChange(this);
    updateRowHeights();
    viewport()->update();
}

qint64 LMTableView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

double LMTableView::widthOfColumn(const QString &identifier) const
{
    if (identifier != kTextValueColumn || m_model->columnCount() < 1)
        return 0.0;
    // Before the first layout the header has no width yet; the viewport is what it stretches to.
    const int width = columnWidth(0);
    return width > 0 ? width : viewport()->width();
}

QImage LMTableView::tipImage(double devicePixelRatio)
{
    return LMResourcePicture::load(QStringLiteral("textWaterTemplateTips"), devicePixelRatio);
}

bool LMTableView::sendsAction() const
{
    if (!m_target || m_action.isEmpty())
        return false;
    return m_target->metaObject()->indexOfMethod(QByteArray(m_action + "()").constData()) >= 0;
}

void LMTableView::keyPressEvent(QKeyEvent *event)
{
    const bool deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (deleteKey && event->modifiers() == Qt::NoModifier && sendsAction()) {
        QMetaObject::invokeMethod(m_target, m_action.constData());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void LMTableView::paintEvent(QPaintEvent *event)
{
    if (m_tag != kTipTag || m_model->rowCount() > 0) {
        QTableView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    const QImage tip = tipImage(viewport()->devicePixelRatioF());
    const QSizeF size = tip.deviceIndependentSize();
    const QSizeF bounds = viewport()->size();
    const QPointF origin(bounds.width() / 2.0 - size.width() / 2.0, bounds.height() / 2.0 - size.height() / 2.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(QRectF(origin, size), tip);
}

void LMTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_dataSource)
        m_dataSource->tableViewSelectionDidChange(this);
}

void LMTableView::updateRowHeights()
{
    if (!m_dataSource)
        return;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const double height = m_dataSource->tableViewHeightOfRow(this, row);
        if (height > 0.0)
            setRowHeight(row, int(qMin<double>(qCeil(height), 1 << 20)));
    }
}
