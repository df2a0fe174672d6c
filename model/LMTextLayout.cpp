#include "LMTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace {

// Line bottoms within this much of the height still count as fitting (rounding only).
constexpr qreal kFitTolerance = 1e-3;

} // namespace

QPaintDevice *LMTextLayout::photoUnitDevice()
{
    // 2835 dots per metre is 72 dots per inch.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

void LMTextLayout::usePhotoUnits(QTextDocument &doc)
{
    doc.documentLayout()->setPaintDevice(photoUnitDevice());
    // The document margin sets all four sides; the padding is the root frame's left and
    // right margins on top of it.
    doc.setDocumentMargin(0.0);
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setLeftMargin(kLinePadding);
    frame.setRightMargin(kLinePadding);
    doc.rootFrame()->setFrameFormat(frame);
    doc.markContentsDirty(0, doc.characterCount());
}

LMTextLayout::LMTextLayout(QTextDocument &doc, qreal width, qreal height)
{
    if (doc.isEmpty())
        return;
    usePhotoUnits(doc);
    doc.setTextWidth(width);
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // blockBoundingRect lays the block out and gives its place in the document;
        // the layout's own bounding rectangle is relative to the layout's position.
        const QRectF placed = layout->blockBoundingRect(block);
        QTextLayout *blockLayout = block.layout();
        const QPointF origin = placed.topLeft() - blockLayout->boundingRect().topLeft();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            if (origin.y() + line.y() + line.height() > height + kFitTolerance)
                return;
            m_lines.push_back({line, origin});
        }
    }
}

qreal LMTextLayout::usedHeight() const
{
    if (m_lines.empty())
        return 0.0;
    const PlacedLine &last = m_lines.back();
    return last.origin.y() + last.line.y() + last.line.height();
}

QRectF LMTextLayout::inkBounds() const
{
    QRectF bounds;
    for (const PlacedLine &placed : m_lines) {
        const QTextLine &line = placed.line;
        const qreal h = line.height();
        QRectF box = line.rect().translated(placed.origin);
        box.setLeft(std::min(box.left(), placed.origin.x() + line.x()));
        bounds |= box.adjusted(-0.5 * h, -0.25 * h, 0.5 * h, 0.25 * h);
    }
    return bounds;
}

void LMTextLayout::draw(QPainter &painter) const
{
    painter.save();
    painter.setPen(Qt::black);
    for (const PlacedLine &placed : m_lines)
        placed.line.draw(&painter, placed.origin);
    painter.restore();
}
