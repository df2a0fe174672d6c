#pragma once

#include "LMPlacement.h"

#include <QWidget>

class LMEditingContext;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The placement row of the parameter panel: "Scaled" or "Anchored" and, when anchored,
// the margin and the size in percent of the photo's short edge. It shows the picked
// watermark's placement as the document changes and says when the user chooses another.
class LMPlacementControls : public QWidget
{
    Q_OBJECT

public:
    explicit LMPlacementControls(QWidget *parent = nullptr);

    // Follows the pick and the document of context.
    void setEditingContext(LMEditingContext *context);
    // Shows placement without saying placementChosen.
    void showPlacement(const LMPlacement &placement);
    LMPlacement shownPlacement() const;

    QComboBox *modeBox() const { return m_mode; }
    QDoubleSpinBox *marginBox() const { return m_margin; }
    QDoubleSpinBox *sizeBox() const { return m_size; }

signals:
    void placementChosen(const LMPlacement &placement);

private:
    void showPicked();
    void choose();
    void showAnchoredRows(bool anchored);

    LMEditingContext *m_context = nullptr;
    QComboBox *m_mode = nullptr;
    QDoubleSpinBox *m_margin = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QLabel *m_marginLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    int m_shownCell = 8;
    bool m_showing = false;
};
