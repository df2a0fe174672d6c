#include "LMRowContextMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

LMRowContextMenu::LMRowContextMenu(QAbstractItemView *view, const QString &menuName,
                                   std::function<void(QMenu &)> fill)
    : QObject(view)
    , m_view(view)
    , m_menuName(menuName)
    , m_fill(std::move(fill))
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &LMRowContextMenu::popup);
    view->installEventFilter(this);
}

void LMRowContextMenu::popup(const QPoint &viewportPoint)
{
    popupAt(m_view->indexAt(viewportPoint));
}

QModelIndex LMRowContextMenu::keyboardRow() const
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        return current;
    const QModelIndexList selected = m_view->selectionModel() ? m_view->selectionModel()->selectedIndexes()
                                                               : QModelIndexList();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

bool LMRowContextMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    bool menuKey = false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        menuKey = (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
            || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    } else if (event->type() == QEvent::ContextMenu) {
        // The window system's own menu request from the keyboard comes at the text cursor.
        menuKey = static_cast<const QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    }
    if (!menuKey)
        return false;
    popupAt(keyboardRow());
    event->accept();
    return true;
}

void LMRowContextMenu::popupAt(const QModelIndex &row)
{
    if (!row.isValid())
        return;
    QItemSelectionModel *selection = m_view->selectionModel();
    if (selection && !selection->isSelected(row))
        selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto *menu = new QMenu(m_view);
    menu->setObjectName(m_menuName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_fill(*menu);
    const QRect shown = m_view->visualRect(row).intersected(m_view->viewport()->rect());
    menu->popup(m_view->viewport()->mapToGlobal(shown.isEmpty() ? QPoint(0, 0) : shown.center()));
}
