#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tessivo"));
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessivo Lumora"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
