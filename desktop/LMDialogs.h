#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every decision the user is asked for goes through here: window-modal sheets, the
// application-modal alert and the file panels. The default instance shows Qt's dialogs;
// tests install their own with setInstance() and answer at once or later.
class LMDialogs
{
public:
    // Button codes of an alert, as its handler receives them.
    enum AlertReturn { AlertDefault = 1, AlertAlternate = 0, AlertOther = -1 };
    // Results of a panel.
    enum PanelResult { PanelCancel = 0, PanelOK = 1 };

    struct Alert {
        QString title;
        QString message;
        QString defaultButton;   // code 1
        QString alternateButton; // code 0; no button when empty
        QString otherButton;     // code -1; no button when empty
    };

    virtual ~LMDialogs();

    static LMDialogs &instance();
    // Replaces the instance (not owned); nullptr restores Qt's dialogs.
    static void setInstance(LMDialogs *dialogs);

    // A window-modal alert; done runs with the button code once the user answers.
    virtual void beginAlertSheet(QWidget *window, const Alert &alert, std::function<void(int)> done);
    // An application-modal alert; returns the button code.
    virtual int runModalAlert(const Alert &alert);
    // An application-level note with one "OK" button, not attached to a window.
    virtual void showNote(const QString &title, const QString &text);

    // Window-modal open panel for files of the given extensions (lower case, no dot),
    // several at once; done gets PanelOK and the chosen paths in the panel's order.
    virtual void beginOpenFiles(QWidget *window, const QStringList &extensions,
                                std::function<void(int, QStringList)> done);
    // The same for one file at most.
    virtual void beginOpenFile(QWidget *window, const QStringList &extensions,
                               std::function<void(int, QStringList)> done);
    // Window-modal panels for one document file of nameFilter ("Presets (*.x)"): open
    // one that exists, or name one to save (suffix added when the name has none; an
    // existing file is confirmed first). done gets PanelOK and the path.
    virtual void beginOpenDocument(QWidget *window, const QString &title, const QString &nameFilter,
                                   std::function<void(int, QString)> done);
    virtual void beginSaveDocument(QWidget *window, const QString &title, const QString &nameFilter,
                                   const QString &suffix, std::function<void(int, QString)> done);
    // Window-modal open panel for folders, several at once.
    virtual void beginOpenFolders(QWidget *window, std::function<void(int, QStringList)> done);
    // The window-modal output folder panel, titled kLMChooseOutputFolderTitle: it may
    // create folders, has prompt as its accept button and accessory inside; done gets
    // PanelOK and the chosen folder. It starts in the last folder chosen there (setting
    // kLMLastOutputFolderKey), else in the user's pictures folder, never where photos were
    // last added from.
    virtual void beginChooseFolder(QWidget *window, const QString &prompt, QWidget *accessory,
                                   std::function<void(int, QString)> done);

    // Where the output folder panel starts.
    static QString outputFolderStart();

private:
    static void beginOpenFilePanel(QWidget *window, int fileMode, const QStringList &extensions,
                                   std::function<void(int, QStringList)> done);
};

inline constexpr char kLMChooseOutputFolderTitle[] = "Choose Output Folder";
inline constexpr char kLMLastOutputFolderKey[] = "LMLastOutputFolder";
