/*
 * Keeps dialogs under a test's control: each request is stored with its callback, and the callback
 * runs when the test calls the matching answer method. The object passes itself to
 * LMDialogs::setInstance while it lives, so it is declared before the code that asks and outlives
 * it. One callback is held for each kind of request (alert sheet, open panel, folder panel), and a
 * second request of the same kind replaces the first without running it.
 */
#pragma once

#include "LMDialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

// Dialogs for tests: records what was asked. Sheets and panels wait until the test
// answers them; the application-modal alert answers at once with modalAnswer.
class LMAnsweringDialogs : public LMDialogs
{
public:
    LMAnsweringDialogs() { LMDialogs::setInstance(this); }
    ~LMAnsweringDialogs() override { LMDialogs::setInstance(nullptr); }

    void beginAlertSheet(QWidget *window, const Alert &alert, std::function<void(int)> done) override
    {
        alerts.append(alert);
        alertWindow = window;
        pendingAlert = std::move(done);
    }
    int runModalAlert(const Alert &alert) override
    {
        modalAlerts.append(alert);
        return modalAnswer;
    }
    void showNote(const QString &title, const QString &text) override { notes.append(title + QLatin1Char('\n') + text); }
    void beginOpenFiles(QWidget *, const QStringList &extensions, std::function<void(int, QStringList)> done) override
    {
        fileExtensions = extensions;
        pendingPanel = std::move(done);
    }
    void beginOpenFile(QWidget *, const QStringList &extensions, std::function<void(int, QStringList)> done) override
    {
        fileExtensions = extensions;
        singleFilePanel = true;
        pendingPanel = std::move(done);
    }
    void beginOpenFolders(QWidget *, std::function<void(int, QStringList)> done) override
    {
        // Leaves fileExtensions as the last file panel set it. The open panels share pendingPanel,
        // so answerPanel serves files and folders alike.
        pendingPanel = std::move(done);
    }

    void beginChooseFolder(QWidget *, const QString &prompt, QWidget *accessory,
                           std::function<void(int, QString)> done) override
    {
        folderPrompt = prompt;
        folderAccessory = accessory;
        pendingFolder = std::move(done);
    }

    bool hasPendingFolderPanel() const { return bool(pendingFolder); }
    void answerFolderPanel(int result, const QString &folder)
    {
        // Taken out and cleared before the call, because the callback may open another panel, and
        // clearing afterwards would drop the new one. With nothing pending the answer does
        // nothing.
        auto done = std::move(pendingFolder);
        pendingFolder = nullptr;
        if (done)
            done(result, folder);
    }
    bool hasPendingAlert() const { return bool(pendingAlert); }
    bool hasPendingPanel() const { return bool(pendingPanel); }
    // Answers the open sheet with a button code (LMDialogs::AlertReturn).
    void answerAlert(int code)
    {
        auto done = std::move(pendingAlert);
        pendingAlert = nullptr;
        if (done)
            done(code);
    }
    void answerPanel(int result, const QStringList &paths)
    {
        auto done = std::move(pendingPanel);
        pendingPanel = nullptr;
        if (done)
            done(result, paths);
    }

    QList<Alert> alerts;
    QList<Alert> modalAlerts;
    QStringList notes;
    QStringList fileExtensions;
    // Turned on by beginOpenFile and not turned off here, so it tells whether a single-file panel
    // was asked for at some time.
    bool singleFilePanel = false;
    QWidget *alertWindow = nullptr;
    int modalAnswer = AlertDefault;
    QString folderPrompt;
    QWidget *folderAccessory = nullptr;

private:
    std::function<void(int)> pendingAlert;
    std::function<void(int, QStringList)> pendingPanel;
    std::function<void(int, QString)> pendingFolder;
};
