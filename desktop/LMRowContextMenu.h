#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QAbstractItemView;
class QMenu;
class QModelIndex;

// The context menu of an item view's rows, from the mouse and from the keyboard: a right
// click on a row, or the Menu key or Shift+F10 on the current row, makes that row the
// selection (a row already selected keeps the selection) and opens the menu at it. fill
// adds the menu's actions each time it opens. A child of the view.
class LMRowContextMenu : public QObject
{
    Q_OBJECT

public:
    LMRowContextMenu(QAbstractItemView *view, const QString &menuName, std::function<void(QMenu &)> fill);

    // The menu for the row at a point of the view's viewport; nothing off the rows.
    void popup(const QPoint &viewportPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row the keyboard acts on: the current one, else the first selected; none without.
    QModelIndex keyboardRow() const;
    void popupAt(const QModelIndex &row);

    QAbstractItemView *m_view;
    QString m_menuName;
    std::function<void(QMenu &)> m_fill;
};
