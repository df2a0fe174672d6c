#include "AppDelegate.h"
#include "LMSingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QMetaObject>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// One dark palette whatever the desktop's theme.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(53, 53, 53);
    const QColor base(36, 36, 36);
    const QColor text(226, 226, 226);
    const QColor disabledText(120, 120, 120);
    const QColor highlight(64, 128, 204);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(46, 46, 46));
    palette.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(66, 66, 66));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 90, 90));
    palette.setColor(QPalette::Light, QColor(90, 90, 90));
    palette.setColor(QPalette::Midlight, QColor(75, 75, 75));
    palette.setColor(QPalette::Mid, QColor(44, 44, 44));
    palette.setColor(QPalette::Dark, QColor(28, 28, 28));
    palette.setColor(QPalette::Shadow, QColor(10, 10, 10));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(110, 170, 240));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 70));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(58, 58, 58));
    return palette;
}

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
}

// lumora [FILE|FOLDER...], with --help and --version, which print and exit.
void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Stamps text and picture watermarks onto photos."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("photos"),
                                 QCoreApplication::translate("main", "Photo files, or folders whose photos to open."),
                                 QStringLiteral("[FILE|FOLDER...]"));
}

// Help and version need no display: they are answered before the window system is reached.
bool asksOnlyForText(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all"
            || argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

// The photos to open, as absolute paths in the order given.
QStringList photosFromCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(app);
    QStringList paths;
    for (const QString &argument : parser.positionalArguments())
        paths.append(QDir::current().absoluteFilePath(argument));
    return paths;
}

void reportUnopened(const QStringList &paths)
{
    for (const QString &path : paths)
        std::fprintf(stderr, "lumora: no photo to open in %s\n", qPrintable(QDir::toNativeSeparators(path)));
}

// Photos handed over by a later start are added as if dropped, once adding is allowed (not
// while a save covers the window); the window comes forward.
void serveLaterStarts(LMSingleInstance &instance, AppDelegate &delegate)
{
    QMainWindow *window = delegate.mainWindow();
    auto pending = std::make_shared<QStringList>();
    auto retry = new QTimer(window);
    retry->setInterval(300);
    const auto openPending = [&delegate, pending, retry] {
        if (!delegate.actionState().enabled().addMenuItems)
            return retry->start();
        retry->stop();
        reportUnopened(delegate.openPhotos(std::exchange(*pending, {})));
    };
    QObject::connect(retry, &QTimer::timeout, window, openPending);
    QObject::connect(&instance, &LMSingleInstance::openRequested, window, [pending, openPending](const QStringList &paths) {
        pending->append(paths);
        openPending();
    });
    QObject::connect(&instance, &LMSingleInstance::activateRequested, window, [window] {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    setApplicationNames();
    if (asksOnlyForText(argc, argv)) {
        const QCoreApplication text(argc, argv);
        photosFromCommandLine(text);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tessivo Lumora"));
    QApplication::setDesktopFileName(QStringLiteral("com.tessivo.Lumora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Lumora.svg")));
    const QStringList photos = photosFromCommandLine(app);
    LMSingleInstance instance(QStringLiteral("com.tessivo.Lumora"));
    if (instance.claim() == LMSingleInstance::Role::Secondary && instance.handOver(photos))
        return 0;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());

    AppDelegate delegate;
    QMainWindow *window = delegate.mainWindow();
    if (const QScreen *screen = window->screen())
        window->resize(window->size().boundedTo(screen->availableGeometry().size()).expandedTo(window->minimumSize()));
    window->show();
    delegate.applicationDidFinishLaunching();
    serveLaterStarts(instance, delegate);
    if (!photos.isEmpty()) {
        QMetaObject::invokeMethod(
            &delegate,
            [&delegate, photos] { reportUnopened(delegate.openPhotos(photos)); },
            Qt::QueuedConnection);
    }
    return app.exec();
}
