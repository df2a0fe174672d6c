#pragma once

#include <QSize>
#include <QStatusBar>
#include <QString>

class QLabel;
class QPushButton;

// The main window's status bar: how many photos the list holds and how many are selected,
// then the shown photo's name, pixel size and zoom.
class LMStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    struct State {
        qint64 photoCount = 0;
        qint64 selectedCount = 0;
        QString shownName;  // empty: no photo shown
        QSize pixelSize;
        bool readable = true;
        bool fileGone = false; // not readable because its file is no longer there
        double zoom = 1.0;  // view points per photo pixel
    };

    explicit LMStatusBar(QWidget *parent = nullptr);

    void showState(const State &state);
    // A line about what just happened (a save's outcome, a refusal), kept until the next;
    // with a folder, an "Open Folder" button beside it opens that folder. Empty clears it.
    void showNotice(const QString &text, const QString &folder = QString());
    QString notice() const;
    QPushButton *openFolderButton() const { return m_openFolder; }

    // The texts each field shows for a state; empty for a field that is hidden.
    static QString photoCountText(const State &state);
    static QString selectionText(const State &state);
    static QString sizeText(const State &state);
    static QString zoomText(const State &state);
    // The notice after adding: "4 of 30 files could not be read"; empty when all were.
    static QString unreadableText(qint64 added, qint64 unreadable);

private:
    QLabel *addField(const char *name, const QString &accessibleName, const QString &toolTip, bool permanent);
    static void setField(QLabel *field, const QString &text);

    QLabel *m_photoCount = nullptr;
    QLabel *m_selection = nullptr;
    QLabel *m_photoName = nullptr;
    QLabel *m_photoSize = nullptr;
    QLabel *m_zoom = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_openFolder = nullptr;
    QString m_noticeFolder;
};
