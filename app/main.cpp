#include "AppDelegate.h"

#include "LMInsertWatermarkCommand.h"
#include "LMTextWatermarkItem.h"
#include "LMWaterEffectView.h"

#include <QApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>
#include <cmath>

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

// A white, shadowed text at the lower right of the shown photo, picked on the canvas.
void addPickedTextWatermark(AppDelegate &delegate, const QString &words)
{
    const std::shared_ptr<LMImageItemDataItem> photo = delegate.shownPhoto();
    if (!photo || photo->photoSize().isEmpty())
        return;
    const QSizeF size = photo->photoSize();
    const double fontSize = std::round(size.width() / 14.0);
    QTextDocument text;
    QTextCursor cursor(&text);
    QTextCharFormat format;
    format.setFont(QFont(QStringLiteral("DejaVu Sans"), int(fontSize), QFont::Bold));
    format.setForeground(QColor(255, 255, 255, 230));
    cursor.insertText(words, format);
    auto watermark = std::make_shared<LMTextWatermarkItem>();
    watermark->setTextStorage(text);
    const QSizeF box(fontSize * 0.62 * words.size() + 10.0, fontSize * 1.3);
    watermark->setWaterInPhotoRect(QRectF(QPointF(size.width() - box.width() - size.width() * 0.05, size.height() * 0.06), box));
    LMShadow shadow;
    shadow.blurRadius = fontSize / 8.0;
    shadow.offset = QSizeF(fontSize / 16.0, -fontSize / 16.0);
    shadow.color = QColor(0, 0, 0, 160);
    watermark->setPhotoShadow(shadow);
    LMPhotoDocument &document = delegate.document();
    document.undoStack()->push(new LMInsertWatermarkCommand(document, photo, photo->arrWaterObj().size(), watermark));
    const qint64 index = photo->arrWaterObj().size() - 1;
    delegate.editingContext().setPickedWatermarkIndex(index);
    delegate.refreshWaterParaPanel(index);
}

// LUMORA_OPEN_PATHS (paths separated by ':') and LUMORA_SCREENSHOT_TEXT are read only by
// scripts/screenshot: the photos arrive as a drop on the canvas does, and the text becomes
// a watermark on the first.
void importPathsFromEnvironment(AppDelegate &delegate)
{
    const QString paths = qEnvironmentVariable("LUMORA_OPEN_PATHS");
    if (paths.isEmpty())
        return;
    delegate.importPhotosFromView(paths.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    const QString words = qEnvironmentVariable("LUMORA_SCREENSHOT_TEXT");
    if (!words.isEmpty())
        addPickedTextWatermark(delegate, words);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tessivo"));
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessivo Lumora"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());

    AppDelegate delegate;
    QMainWindow *window = delegate.mainWindow();
    if (const QScreen *screen = window->screen())
        window->resize(window->size().boundedTo(screen->availableGeometry().size()).expandedTo(window->minimumSize()));
    window->show();
    delegate.applicationDidFinishLaunching();
    QMetaObject::invokeMethod(&delegate, [&delegate] { importPathsFromEnvironment(delegate); }, Qt::QueuedConnection);
    return app.exec();
}
