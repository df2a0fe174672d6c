#pragma once

#include <QtGlobal>

class QGraphicsView;

// What the text tab tells the application controller and asks of the canvas, beyond the
// editing context it is given. Every operation has a default body that answers "no
// answer": an accessor gives nullptr, a notice does nothing.
class LMTextTabViewControllerDelegate
{
public:
    virtual ~LMTextTabViewControllerDelegate() = default;

    virtual void setNeedSaveToLMTextTabViewCtrl(bool needSave) { Q_UNUSED(needSave); }
    virtual void refreshWaterParaToLMTextTabViewCtrl(qint64 index) { Q_UNUSED(index); }
    virtual void setBtnApplyToAllStatusToLMTextTabViewCtrl() {}
    // The in-place text editor while it is open (the canvas's textView).
    virtual QGraphicsView *textViewToLMTextTabViewCtrl() { return nullptr; }
};
