#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class LMEditingContext;
class LMImageBrowserView;
class LMPhotoDocument;
class LMWatermarkPreset;
class QAction;
class QMenu;
class QWidget;

inline constexpr char kLMRecentPresetsKey[] = "LMRecentPresets";

// The preset items of the File menu: "Save Watermarks as Preset…" keeps the shown photo's
// watermarks in a file; "Apply Preset…" and the recent presets place a preset's
// watermarks on the photos selected in the strip, or on all photos when none is
// selected, as one undo step. A preset that cannot be read is reported and changes
// nothing.
class LMPresetMenu : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRecent = 8;

    // The items go into menu before `before`; canChange answers whether the photos may
    // change now (not while a save runs).
    LMPresetMenu(QMenu *menu, QAction *before, LMPhotoDocument &document, LMEditingContext &context,
                 LMImageBrowserView *strip, QWidget *window, std::function<bool()> canChange);

    void saveShownAsPreset();
    void chooseAndApplyPreset();
    // Reads the preset at path and applies it; false, with a note, when it cannot be read.
    bool applyPresetFile(const QString &path);
    bool savePresetFile(const QString &path);

    QStringList recentPresets() const;
    QAction *saveAction() const { return m_save; }
    QAction *applyAction() const { return m_apply; }
    QMenu *recentMenu() const { return m_recent; }

private:
    void updateEnabled();
    void rebuildRecent();
    void remember(const QString &path);
    void showProblem(const QString &lead, const QString &reason);

    LMPhotoDocument &m_document;
    LMEditingContext &m_context;
    LMImageBrowserView *m_strip;
    QWidget *m_window;
    std::function<bool()> m_canChange;
    QAction *m_save = nullptr;
    QAction *m_apply = nullptr;
    QMenu *m_recent = nullptr;
};
