#include "LMTestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

std::vector<LMTestEntry> &lmTestRegistry()
{
    static std::vector<LMTestEntry> entries;
    return entries;
}

// Runs every registered test class. LM_TEST_CLASS=Name runs only that class; the other
// arguments are handed to QTest (for example a test function name).
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QByteArray only = qgetenv("LM_TEST_CLASS");
    int failedClasses = 0;
    int ran = 0;
    for (const LMTestEntry &entry : lmTestRegistry()) {
        if (!only.isEmpty() && only != entry.name)
            continue;
        std::unique_ptr<QObject> test = entry.make();
        if (QTest::qExec(test.get(), argc, argv) != 0)
            ++failedClasses;
        ++ran;
    }
    std::printf("%d test classes: %d passed, %d failed\n", ran, ran - failedClasses, failedClasses);
    return failedClasses == 0 && ran > 0 ? 0 : 1;
}
