#pragma once

#include "LMWorkspace.h"

#include <QStringList>
#include <QUrl>

// A workspace that records what it is asked to open instead of opening it; installed
// for its lifetime.
class LMRecordingWorkspace : public LMWorkspace
{
public:
    LMRecordingWorkspace() { LMWorkspace::setInstance(this); }
    ~LMRecordingWorkspace() override { LMWorkspace::setInstance(nullptr); }

    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    bool openFile(const QString &path) override
    {
        files << path;
        return true;
    }
    void showFiles(const QStringList &) override {}

    QList<QUrl> urls;
    QStringList files;
};
