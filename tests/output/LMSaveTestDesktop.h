#pragma once

#include "LMDialogs.h"
#include "LMWorkspace.h"

#include <QList>
#include <QStringList>
#include <functional>

// Dialogs for the save tests: alerts and the folder panel wait until the test answers;
// notes are recorded. Installed for its lifetime.
class LMSaveTestDialogs : public LMDialogs
{
public:
    LMSaveTestDialogs() { LMDialogs::setInstance(this); }
    ~LMSaveTestDialogs() override { LMDialogs::setInstance(nullptr); }

    void beginAlertSheet(QWidget *, const Alert &alert, std::function<void(int)> done) override
    {
        alerts.append(alert);
        pendingAlert = std::move(done);
    }
    void showNote(const QString &title, const QString &text) override { notes.append(title + QLatin1Char('\n') + text); }
    void beginOpenFiles(QWidget *, const QStringList &, std::function<void(int, QStringList)> done) override
    {
        pendingFiles = std::move(done);
    }
    void beginChooseFolder(QWidget *, const QString &prompt, QWidget *accessory,
                           std::function<void(int, QString)> done) override
    {
        folderPrompts.append(prompt);
        folderAccessory = accessory;
        pendingFolder = std::move(done);
    }

    void answerAlert(int code) { std::exchange(pendingAlert, nullptr)(code); }
    void answerFiles(const QStringList &paths) { std::exchange(pendingFiles, nullptr)(PanelOK, paths); }
    void answerFolder(int result, const QString &folder) { std::exchange(pendingFolder, nullptr)(result, folder); }
    bool hasPendingFolder() const { return bool(pendingFolder); }

    QList<Alert> alerts;
    QStringList notes;
    QStringList folderPrompts;
    QWidget *folderAccessory = nullptr;

private:
    std::function<void(int)> pendingAlert;
    std::function<void(int, QStringList)> pendingFiles;
    std::function<void(int, QString)> pendingFolder;
};

// Records the files the file manager is asked to show.
class LMSaveTestWorkspace : public LMWorkspace
{
public:
    LMSaveTestWorkspace() { LMWorkspace::setInstance(this); }
    ~LMSaveTestWorkspace() override { LMWorkspace::setInstance(nullptr); }
    void showFiles(const QStringList &paths) override { shown.append(paths); }
    bool openFile(const QString &path) override
    {
        opened.append(path);
        return true;
    }
    QList<QStringList> shown;
    QStringList opened;
};
