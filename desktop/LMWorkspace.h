#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop around the application: opening web pages and files, and showing files
// in the file manager. Replaceable in tests through setInstance().
class LMWorkspace
{
public:
    virtual ~LMWorkspace();

    static LMWorkspace &instance();
    // Replaces the instance (not owned); nullptr restores the desktop's.
    static void setInstance(LMWorkspace *workspace);

    virtual bool openUrl(const QUrl &url);
    virtual bool openFile(const QString &path);
    // Shows the files selected in the file manager (freedesktop FileManager1 ShowItems,
    // asynchronously with a time-out, falling back to opening their folder). Does nothing
    // without a desktop session.
    virtual void showFiles(const QStringList &paths);
};
