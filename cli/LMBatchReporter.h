#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <cstdio>

// What a batch tells its user: on a terminal, a progress bar with count, rate and time
// left on stderr; otherwise one tab-separated line per photo ("written", "failed",
// "skipped" or "planned", the photo, then its output or the reason) on stdout, or on
// stderr when the JSON summary takes stdout.
class LMBatchReporter
{
public:
    LMBatchReporter(bool json, bool progressBar);

    void started(qint64 toDo);
    void written(const QString &source, const QString &output);
    void failed(const QString &source, const QString &reason);
    void skipped(const QString &source, const QString &output);
    void planned(const QString &source, const QString &output);
    // Ends the bar and prints the JSON summary when asked for.
    void finished(bool interrupted);

    qint64 writtenCount() const { return m_written; }
    qint64 failedCount() const { return qint64(m_failures.size()); }

    // Whether stderr is a terminal that shows the bar.
    static bool stderrIsTerminal();

private:
    void line(const char *what, const QString &source, const QString &detail);
    void photoDone();
    void drawBar(bool force);

    bool m_json;
    bool m_bar;
    FILE *m_lines;
    QElapsedTimer m_clock;
    qint64 m_toDo = 0;
    qint64 m_done = 0;
    qint64 m_written = 0;
    qint64 m_skipped = 0;
    qint64 m_lastDrawn = -1000;
    QList<std::pair<QString, QString>> m_failures; // photo, reason
};
