#pragma once

#include "LMCanvasMouse.h"
#include "LMDisplayPhotoCache.h"
#include "LMEditingContext.h"
#include "LMImageItemDataItem.h"
#include "LMPhotoDocument.h"
#include "LMTestSupport.h"
#include "LMWaterEffectView.h"
#include "LMWaterEffectViewDelegate.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QImage>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// A stand-in for the application controller: owns the photo list, the selection, the
// display's photo cache (unless given another), the scroll area holding the canvas and
// the watermark tabs, and records the notices.
class LMFakeCanvasController : public LMWaterEffectViewDelegate
{
public:
    explicit LMFakeCanvasController(const QSize &visibleSize, LMDisplayPhotoCache *photoCache = nullptr)
        : m_photoCache(photoCache ? photoCache : &m_ownPhotoCache)
    {
        m_scrollArea.setFrameShape(QFrame::NoFrame);
        m_scrollArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea.resize(visibleSize);
        m_canvas = new LMWaterEffectView;
        m_canvas->setDelegate(this);
        m_canvas->setEditingContext(&m_context);
        // A step undone on another photo shows it, as the controller does.
        QObject::connect(&m_context, &LMEditingContext::shownPhotoChanged, &m_context, [this] {
            if (const qint64 shown = m_context.shownPhotoIndex(); shown != m_selected)
                select(shown);
        });
        m_canvas->setDisplayPhotoCache(m_photoCache);
        m_scrollArea.setWidget(m_canvas);
        auto *textPage = new QWidget;
        textPage->setObjectName(QStringLiteral("textTab"));
        auto *imagePage = new QWidget;
        imagePage->setObjectName(QStringLiteral("imageTab"));
        m_tabs.addTab(textPage, QStringLiteral("Text"));
        m_tabs.addTab(imagePage, QStringLiteral("Image"));
        m_scrollArea.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_scrollArea));
        m_canvas->awakeFromNib();
    }

    QTabWidget *tabView() override { return &m_tabs; }
    QScrollArea *scrollView() override { return &m_scrollArea; }
    void setParaCtrlStatus(const QString &command) override { m_commands.append(command); }
    void refreshWaterParaPanel(qint64 index) override { m_refreshed.append(index); }
    void importPhotosFromView(const QStringList &paths) override { m_imported.append(paths); }

    LMWaterEffectView &canvas() { return *m_canvas; }
    LMEditingContext &context() { return m_context; }
    LMDisplayPhotoCache &photoCache() { return *m_photoCache; }
    QScrollArea &scrollArea() { return m_scrollArea; }

    // Adds the photo at path and shows it, as the controller does for a new selection.
    std::shared_ptr<LMImageItemDataItem> addAndSelect(const QString &path)
    {
        m_document.appendPhotos({LMImageItemDataItem::initWithPathFile(path)});
        select(m_document.count() - 1);
        return m_document.photos().last();
    }
    // addAndSelect at the fit zoom, the canvas sized for it.
    std::shared_ptr<LMImageItemDataItem> showFitted(const QString &path)
    {
        const std::shared_ptr<LMImageItemDataItem> photo = addAndSelect(path);
        m_canvas->setAdaptViewFrameImageScale(*photo);
        m_canvas->setViewFrame();
        return photo;
    }
    // As the controller does: the photo changes first, then editing ends.
    void select(qint64 index)
    {
        m_selected = index;
        m_context.setShownPhotoIndex(index);
        if (m_canvas->textView())
            m_canvas->stopEditing();
        m_canvas->initVariables();
    }

    LMPhotoDocument m_document;
    LMEditingContext m_context{m_document};
    qint64 m_selected = -1;
    QStringList m_commands;
    QList<qint64> m_refreshed;
    QList<QStringList> m_imported;

private:
    LMDisplayPhotoCache m_ownPhotoCache;
    LMDisplayPhotoCache *m_photoCache;
    QScrollArea m_scrollArea;
    QTabWidget m_tabs;
    LMWaterEffectView *m_canvas = nullptr;
};

namespace LMCanvasFixture {

// A photo file of one colour; large geometry-only photos are written as 1-bit images.
inline QString writePhoto(const QTemporaryDir &dir, const QString &name, const QSize &size,
                          const QColor &color = QColor(120, 130, 140))
{
    QImage image;
    if (qint64(size.width()) * size.height() > 4'000'000) {
        image = QImage(size, QImage::Format_Mono);
        image.fill(0);
    } else {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(color);
    }
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// The canvas as painted once the photo it shows has been decoded off the UI thread.
inline QImage grabShown(LMWaterEffectView &canvas, int timeoutMs = 10'000)
{
    QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDeadlineTimer deadline(LMTestSupport::timeout(timeoutMs));
    while (canvas.isPhotoPending() && !deadline.hasExpired()) {
        QTest::qWait(5);
        shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    return shown;
}

inline QString writeUndecodableFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("not an image at all");
    return path;
}

// The points from a to b in steps of equal length, b included.
inline QList<QPointF> steps(const QPointF &a, const QPointF &b, int count)
{
    QList<QPointF> points;
    for (int i = 1; i <= count; ++i)
        points.append(a + (b - a) * (double(i) / count));
    return points;
}

} // namespace LMCanvasFixture
