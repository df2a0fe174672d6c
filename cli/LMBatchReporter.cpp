#include "LMBatchReporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

LMBatchReporter::LMBatchReporter(bool json, bool progressBar)
    : m_json(json)
    , m_bar(progressBar)
    , m_lines(json ? stderr : stdout)
{
    m_clock.start();
}

bool LMBatchReporter::stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1 && qgetenv("TERM") != "dumb";
}

void LMBatchReporter::started(qint64 toDo)
{
    m_toDo = toDo;
    m_clock.restart();
    drawBar(true);
}

void LMBatchReporter::line(const char *what, const QString &source, const QString &detail)
{
    // With the bar up, the lines give way to it (they would scroll it away).
    if (m_bar)
        return;
    std::fprintf(m_lines, "%s\t%s\t%s\n", what, qUtf8Printable(source), qUtf8Printable(detail));
    std::fflush(m_lines);
}

void LMBatchReporter::written(const QString &source, const QString &output)
{
    ++m_written;
    line("written", source, output);
    photoDone();
}

void LMBatchReporter::failed(const QString &source, const QString &reason)
{
    m_failures.append({source, reason});
    if (m_bar)
        std::fprintf(stderr, "\r\033[K%s: %s\n", qUtf8Printable(source), qUtf8Printable(reason));
    line("failed", source, reason);
    photoDone();
}

void LMBatchReporter::skipped(const QString &source, const QString &output)
{
    ++m_skipped;
    line("skipped", source, output);
}

void LMBatchReporter::planned(const QString &source, const QString &output)
{
    line("planned", source, output);
}

void LMBatchReporter::photoDone()
{
    ++m_done;
    drawBar(false);
}

void LMBatchReporter::drawBar(bool force)
{
    if (!m_bar)
        return;
    const qint64 now = m_clock.elapsed();
    if (!force && now - m_lastDrawn < 100 && m_done < m_toDo)
        return;
    m_lastDrawn = now;
    constexpr int kWidth = 30;
    const double share = m_toDo > 0 ? double(m_done) / double(m_toDo) : 1.0;
    const int filled = int(share * kWidth);
    const double seconds = double(now) / 1000.0;
    const double rate = seconds > 0 ? double(m_done) / seconds : 0.0;
    const qint64 left = rate > 0 ? qint64(double(m_toDo - m_done) / rate + 0.5) : -1;
    const QString eta = left < 0 ? QStringLiteral("--:--")
                                 : QStringLiteral("%1:%2").arg(left / 60, 2, 10, QLatin1Char('0')).arg(left % 60, 2, 10, QLatin1Char('0'));
    std::fprintf(stderr, "\r\033[K[%s%s] %lld/%lld  %.1f photos/s  %s left", QByteArray(filled, '#').constData(),
                 QByteArray(kWidth - filled, '.').constData(), static_cast<long long>(m_done),
                 static_cast<long long>(m_toDo), rate, qUtf8Printable(eta));
    std::fflush(stderr);
}

void LMBatchReporter::finished(bool interrupted)
{
    if (m_bar) {
        drawBar(true);
        std::fprintf(stderr, "\n");
    }
    if (interrupted)
        std::fprintf(stderr, "interrupted: the photos in hand were finished, %lld written\n",
                     static_cast<long long>(m_written));
    if (!m_json)
        return;
    QJsonArray failures;
    for (const auto &[source, reason] : m_failures)
        failures.append(QJsonObject{{QLatin1String("source"), source}, {QLatin1String("reason"), reason}});
    const QJsonObject summary{{QLatin1String("written"), m_written},
                              {QLatin1String("failed"), failures},
                              {QLatin1String("skipped"), m_skipped},
                              {QLatin1String("interrupted"), interrupted},
                              {QLatin1String("seconds"), double(m_clock.elapsed()) / 1000.0}};
    std::fprintf(stdout, "%s\n", QJsonDocument(summary).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}
