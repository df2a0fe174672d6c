#include "LMHelpDocumentWriter.h"

#include <QGuiApplication>
#include <cstdio>

// lumora-helpdoc GUIDE.html OUT.pdf: writes the help guide as the PDF the application ships.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: lumora-helpdoc GUIDE.html OUT.pdf\n");
        return 2;
    }
    QString error;
    LMHelpDocumentWriter writer;
    if (!writer.write(arguments.at(1), arguments.at(2), &error)) {
        std::fprintf(stderr, "lumora-helpdoc: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
