#pragma once

#include "LMDisplayPhotoCache.h"
#include "LMEditingContext.h"
#include "LMWaterEffectView.h"
#include "LMWaterEffectViewDelegate.h"

#include <QCoreApplication>
#include <QScrollArea>

// The canvas as the canvas benchmarks show it (widget benchmarks only).
namespace BenchCanvas {

// A new canvas set up in the scroll area, which is shown at the size without frame or
// scroll bars; the delegate answers the canvas, the context holds what it edits.
inline LMWaterEffectView *showCanvas(QScrollArea &scrollArea, LMWaterEffectViewDelegate &delegate,
                                     LMEditingContext &context, LMDisplayPhotoCache &photoCache, const QSize &size)
{
    scrollArea.setFrameShape(QFrame::NoFrame);
    scrollArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea.resize(size);
    auto *canvas = new LMWaterEffectView;
    canvas->setDelegate(&delegate);
    canvas->setEditingContext(&context);
    canvas->setDisplayPhotoCache(&photoCache);
    scrollArea.setWidget(canvas);
    scrollArea.show();
    scrollArea.activateWindow();
    QCoreApplication::processEvents();
    canvas->awakeFromNib();
    return canvas;
}

} // namespace BenchCanvas
