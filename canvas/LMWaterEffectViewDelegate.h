#pragma once

#include <QString>
#include <QStringList>

class QScrollArea;
class QTabWidget;

// What the canvas asks the application controller and tells it. The photos, the shown
// photo and the pick come from the editing context the canvas is given. Every operation
// has a default body that answers "no answer": an accessor gives nullptr, a notice does
// nothing.
class LMWaterEffectViewDelegate
{
public:
    virtual ~LMWaterEffectViewDelegate() = default;

    // The watermark tabs; the shown page's objectName is "textTab" or "imageTab".
    virtual QTabWidget *tabView() { return nullptr; }
    virtual QScrollArea *scrollView() { return nullptr; }
    // After each press, with the index picked (-1 for none).
    virtual void refreshWaterParaPanel(qint64 index) { Q_UNUSED(index); }
    // One of "textwatermarkReset", "imagewatermarkReset", "textwatermarkParaCtrDisable",
    // "btnIncreaseOrDecreaseStatus", "isNeedSaveYES".
    virtual void setParaCtrlStatus(const QString &command) { Q_UNUSED(command); }
    virtual void importPhotosFromView(const QStringList &paths) { Q_UNUSED(paths); }
};
