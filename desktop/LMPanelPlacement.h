#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

// Where a floating panel (a tool window, a non-modal dialog) opens: the first time beside
// the window that opens it, on that window's screen and wholly visible; after that where
// the user left it, also when the panel was deleted in between. One placement per panel
// (known by its object name) lives as a child of the opening window, as long as it does.
class LMPanelPlacement : public QObject
{
    Q_OBJECT

public:
    // Shows the panel in its place and raises it; opener is the widget that opens it.
    static void open(QWidget *panel, const QWidget *opener);

    // The top-left corner of a frame of panelSize beside openerFrame: on its right, else on
    // its left, else over it against the screen edge of the side with more room (so that
    // it covers as little of the opener as it can); level with its top and kept inside
    // available.
    static QPoint besideOpener(const QSize &panelSize, const QRect &openerFrame, const QRect &available);
    // The frame moved the least to lie inside available (its top-left corner when larger).
    static QPoint keptInside(const QRect &frame, const QRect &available);

private:
    LMPanelPlacement(const QString &panelName, QWidget *openerWindow);
    void place(QWidget *panel) const;
    // Notes where the panel is each time it is hidden.
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_openerWindow = nullptr;
    // The panel's frame when it was last hidden.
    std::optional<QRect> m_left;
};
