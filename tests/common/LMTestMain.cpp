#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#ifdef LUMORA_TEST_GUI_ONLY
#include <QGuiApplication>
using LMTestApplication = QGuiApplication;
#else
#include <QApplication>
using LMTestApplication = QApplication;
#endif

std::vector<LMTestEntry> &lmTestRegistry()
{
    static std::vector<LMTestEntry> entries;
    return entries;
}

namespace {

// Points HOME and the XDG folders into `home`, so the run reads and writes no settings,
// data or caches but its own. Must run before anything reads them.
bool useFreshHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    const QByteArray root = QFile::encodeName(home.path());
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}, {"XDG_RUNTIME_DIR", ""}};
    for (const auto &[variable, below] : folders) {
        if (setenv(variable, (root + below).constData(), 1) != 0)
            return false;
    }
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

} // namespace

// Runs every registered test class in a fresh, empty HOME of the run's own, removed at the
// end. LM_TEST_CLASS=Name runs only that class; the other arguments are handed to QTest
// (for example a test function name).
int main(int argc, char **argv)
{
    const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lumora-test-home-XXXXXX"));
    if (!useFreshHome(home)) {
        std::fprintf(stderr, "cannot make a fresh HOME for the run\n");
        return 2;
    }
    int failedClasses = 0;
    int ran = 0;
    {
        LMTestApplication app(argc, argv);
        const QByteArray only = qgetenv("LM_TEST_CLASS");
        for (const LMTestEntry &entry : lmTestRegistry()) {
            if (!only.isEmpty() && only != entry.name)
                continue;
            std::unique_ptr<QObject> test = entry.make();
            if (QTest::qExec(test.get(), argc, argv) != 0)
                ++failedClasses;
            ++ran;
        }
    }
    // For the test that no thread of ours outlives the application object.
    if (qEnvironmentVariableIsSet("LM_REPORT_THREADS")) {
        const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::printf("threads after the application:");
        for (const QString &thread : threads) {
            QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(thread));
            if (name.open(QIODevice::ReadOnly))
                std::printf(" [%s]", name.readAll().trimmed().constData());
        }
        std::printf("\n");
    }
    std::printf("%d test classes: %d passed, %d failed\n", ran, ran - failedClasses, failedClasses);
    return failedClasses == 0 && ran > 0 ? 0 : 1;
}
