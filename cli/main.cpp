#include "LMBatchCommandLine.h"
#include "LMBatchProgram.h"
#include "LMParallelBands.h"
#include "LMVersion.h"

#include <QGuiApplication>
#include <cstdio>

// lumora-batch: the window's batch save from the command line, on the core alone.
int main(int argc, char *argv[])
{
    // Fonts and text layout need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kLMVersion));

    // The compositor's helper threads, as the window keeps them.
    const LMParallelBands::Threads helperThreads;
    const LMBatchCommandLine::Parsed parsed = LMBatchCommandLine::parse(app.arguments());
    if (!parsed.output.isEmpty()) {
        std::fputs(qUtf8Printable(parsed.output), stdout);
        return 0;
    }
    if (!parsed.request)
        return LMBatchProgram::usageError(parsed.error);
    return LMBatchProgram::run(*parsed.request);
}
