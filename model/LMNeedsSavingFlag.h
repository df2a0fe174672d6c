#pragma once

#include <QObject>

class LMPhotoDocument;
struct LMDocumentChange;

// Whether the photos carry watermarks that have not been written out. It follows the
// document: every change of a watermark turns it on, and so do photos coming back with
// watermarks (an undone removal); removing watermarks or photos turns it on exactly when
// some photo still has a watermark; adding new photos or reordering leaves it. An undo or
// redo back to the state last saved turns it off.
class LMNeedsSavingFlag : public QObject
{
    Q_OBJECT

public:
    explicit LMNeedsSavingFlag(LMPhotoDocument &document, QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    void set(bool on);
    // On exactly when some photo of the list has a watermark.
    void setFromWatermarks();
    // The photos were written out: off, and the undo stack remembers this state.
    void markSaved();

signals:
    // The flag turned on or off.
    void switched(bool on);

private:
    void follow(const LMDocumentChange &change);

    LMPhotoDocument &m_document;
    bool m_on = false;
};
