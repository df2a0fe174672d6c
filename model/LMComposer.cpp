#include "LMComposer.h"

#include "LMImageIO.h"

#include "LMComposeMark.h"
#include "LMRotateTransform.h"
#include "LMParallelBands.h"
#include "LMPhotoSnapshotData.h"
#include "LMShadowBlur.h"
#include "LMTextLayout.h"

#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kDotsPerMeter72 = 2835;
// Rows per band when one watermark's pixels are shared out to threads.
constexpr int kBandRows = 64;

using Drawer = std::function<void(QPainter &)>;

// What one watermark draws, in its own box coordinates: (0, 0) is the rectangle's
// top-left corner, u to the right, v downward, the box (0, 0, w, h). Large marks are
// drawn band by band on several threads; a text layout belongs to one thread, so each
// band lays the text out again in a document of its own (same layout, same pixels).
struct MarkContent {
    QRectF bounds;
    Drawer draw;
    bool inBands = false;
    // For text: makes a drawer on a band's own thread; the thread that made the content
    // (its owner) uses draw.
    std::function<Drawer()> makeDrawer;
    std::thread::id owner = std::this_thread::get_id();
};

void setUpPainter(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
}

// The pixel rows of an image, taken once on the calling thread: helper threads wrap
// bands of them in images of their own instead of touching the shared QImage.
struct PixelRows {
    uchar *bits = nullptr;
    qsizetype bpl = 0;
    QImage::Format format = QImage::Format_Invalid;
    QRect rect;  // device rectangle the rows cover

    static PixelRows of(QImage &image, const QPoint &topLeft = QPoint())
    {
        return PixelRows{image.bits(), image.bytesPerLine(), image.format(), QRect(topLeft, image.size())};
    }

    // Device rows [y0, y1) as an image that draws in photo units (72 dpi).
    QImage band(int y0, int y1) const
    {
        QImage image(bits + (y0 - rect.y()) * bpl, rect.width(), y1 - y0, bpl, format);
        image.setDotsPerMeterX(kDotsPerMeter72);
        image.setDotsPerMeterY(kDotsPerMeter72);
        return image;
    }
};

// Calls work(y0, y1) for bands of the device rows of `region`, on a few threads when
// the region is large.
void forBands(const QRect &region, const std::function<void(int, int)> &work)
{
    if (region.isEmpty())
        return;
    const int bands = LMParallelBands::bandCount(region.height(), kBandRows,
                                                 qint64(region.width()) * region.height());
    LMParallelBands::run(bands, [&](int band) {
        work(region.y() + region.height() * band / bands, region.y() + region.height() * (band + 1) / bands);
    });
}

// Draws the content onto the device rows of `region` of `rows`, clearing them first
// when asked.
void drawInBands(const PixelRows &rows, const QRect &region, const QTransform &toDevice,
                 const MarkContent &content, bool clear)
{
    const QRect area = region & rows.rect;
    const auto clearRows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memset(rows.bits + (y - rows.rect.y()) * rows.bpl, 0, size_t(rows.bpl));
    };
    // Each band clears its own rows just before drawing them, while they are in cache.
    const auto paint = [&](int y0, int y1) {
        if (clear)
            clearRows(y0, y1);
        QImage band = rows.band(y0, y1);
        const bool foreign = content.makeDrawer && std::this_thread::get_id() != content.owner;
        const Drawer own = foreign ? content.makeDrawer() : Drawer();
        QPainter painter(&band);
        setUpPainter(painter);
        painter.setTransform(toDevice * QTransform::fromTranslate(-rows.rect.x(), -y0));
        (own ? own : content.draw)(painter);
    };
    if (content.inBands)
        forBands(area, paint);
    else if (!area.isEmpty())
        paint(area.top(), area.bottom() + 1);
}

// Box coordinates to device pixels: the box's top-left on the rectangle's top-left,
// turned about the rectangle's centre in photo space, then photo space to the target.
QTransform boxToDevice(const LMComposeMark &mark, const QTransform &photoToDevice)
{
    const QRectF r = mark.waterInPhotoRect;
    const QTransform boxToPhoto(1.0, 0.0, 0.0, -1.0, r.x(), r.y() + r.height());
    return boxToPhoto * lmRotateTransform(r, lmComposedDegree(mark.photoRotDegree))
        * photoToDevice;
}

// Keeps device rectangles within a range where integer arithmetic is safe: nothing
// farther than `slack` outside the target can reach it.
QRect clampedDeviceRect(const QRectF &rect, const QRect &target, int slack)
{
    const QRectF limit = QRectF(target).adjusted(-slack, -slack, slack, slack);
    const QRectF inside = rect & limit;
    return inside.isEmpty() ? QRect() : inside.toAlignedRect();
}

// The alpha of the layer's pixels over the device rectangle `source`, 0 where the
// layer does not reach.
QImage alphaMask(const QImage &layer, const QRect &layerRect, const QRect &source)
{
    QImage mask(source.size(), QImage::Format_Alpha8);
    if (mask.isNull())
        return mask;
    const PixelRows maskRows = PixelRows::of(mask, source.topLeft());
    const uchar *layerBits = layer.constBits();
    const qsizetype layerBpl = layer.bytesPerLine();
    const QRect overlap = source & layerRect;
    forBands(source, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            quint8 *to = maskRows.bits + (y - source.y()) * maskRows.bpl;
            std::memset(to, 0, size_t(source.width()));
            if (y < overlap.top() || y > overlap.bottom())
                continue;
            const quint32 *__restrict from =
                reinterpret_cast<const quint32 *>(layerBits + (y - layerRect.y()) * layerBpl) + (overlap.left() - layerRect.x());
            quint8 *__restrict alpha = to + (overlap.left() - source.x());
            for (int i = 0; i < overlap.width(); ++i)
                alpha[i] = quint8(from[i] >> 24);
        }
    });
    return mask;
}

// A watermark drawn onto a layer of its own, cropped to its device bounds plus the blur
// margin, with the blurred alpha of that layer that makes its shadow.
struct Layered {
    QImage layer;
    QRect layerRect;
    QImage mask;          // blurred alpha; null when no shadow reaches the target
    QRect shadowRect;     // target pixels the shadow can fall on
    QPoint maskOrigin;    // target pixel under the mask's top-left pixel
    QColor color;
};

// Where a shadowed watermark's pixels go, in device pixels.
struct LayerGeometry {
    QRect shadow;  // target pixels the shadow can fall on (empty when it falls off)
    QRect source;  // content pixels the shadow is blurred from, with the blur margin
    QRect layer;   // content pixels drawn: those on the target and those casting shadow
    QPoint offset; // the shadow's offset, rounded to whole pixels
};

LayerGeometry layerGeometry(const QRect &T, const QRectF &deviceBounds, const LMShadow &shadow,
                            const LMShadowBlur &blur, const QSizeF &scale)
{
    const QMargins margin(blur.reachX(), blur.reachY(), blur.reachX(), blur.reachY());
    const double dx = shadow.offset.width() * scale.width();
    const double dy = -shadow.offset.height() * scale.height();
    const int slack = std::max(margin.left(), margin.top()) + 2;
    const bool reaches = std::isfinite(dx) && std::isfinite(dy) && std::abs(dx) < T.width() + slack
        && std::abs(dy) < T.height() + slack;
    LayerGeometry g;
    g.offset = reaches ? QPoint(int(std::lround(dx)), int(std::lround(dy))) : QPoint();
    const int reach = slack + std::abs(g.offset.x()) + std::abs(g.offset.y());
    const QRect content = clampedDeviceRect(deviceBounds, T, reach);
    if (content.isEmpty())
        return g;
    g.shadow = reaches ? (content.translated(g.offset) + margin) & T : QRect();
    g.source = g.shadow.isEmpty() ? QRect() : g.shadow.translated(-g.offset) + margin;
    g.layer = (content & T) | (g.source & content);
    return g;
}

qint64 layerBytes(const LayerGeometry &g)
{
    return qint64(g.layer.width()) * g.layer.height() * 4 + qint64(g.source.width()) * g.source.height();
}

// Decides whether a layer of so many bytes may be made now.
using Afford = std::function<bool(qint64)>;

// Makes the layer and the shadow mask; touches no target pixel, so several marks can be
// prepared at once. Nothing when the mark draws nothing on the target or afford refuses.
std::optional<Layered> prepareLayered(const QRect &T, const MarkContent &content, const QTransform &toDevice,
                                      const LMShadow &shadow, const QSizeF &scale, const Afford &afford = {})
{
    const LMShadowBlur blur(shadow.blurRadius * scale.width(), shadow.blurRadius * scale.height());
    const LayerGeometry g = layerGeometry(T, toDevice.mapRect(content.bounds), shadow, blur, scale);
    if (g.layer.isEmpty() || (afford && !afford(layerBytes(g))))
        return std::nullopt;
    Layered layered;
    layered.layerRect = g.layer;
    layered.layer = QImage(g.layer.size(), QImage::Format_ARGB32_Premultiplied);
    if (layered.layer.isNull())
        return std::nullopt;
    drawInBands(PixelRows::of(layered.layer, g.layer.topLeft()), g.layer, toDevice, content, true);
    if (!g.shadow.isEmpty()) {
        layered.mask = alphaMask(layered.layer, g.layer, g.source);
        blur.apply(layered.mask);
        layered.shadowRect = g.shadow;
        layered.maskOrigin = g.source.topLeft() + g.offset;
        layered.color = shadow.color;
    }
    return layered;
}

// The shadow, then the layer over it, band by band of the target's rows.
void layOnto(QImage &target, const Layered &layered)
{
    const QRect T = target.rect();
    const PixelRows targetRows = PixelRows::of(target);
    const bool opaqueTarget = target.format() == QImage::Format_RGB32;
    // A mask that could not be made casts no shadow.
    const uchar *maskBits = layered.mask.isNull() ? nullptr : layered.mask.constBits();
    const qsizetype maskBpl = layered.mask.bytesPerLine();
    const QRect &layerRect = layered.layerRect;
    const uchar *layerBits = layered.layer.constBits();
    const qsizetype layerBpl = layered.layer.bytesPerLine();
    forBands(layered.shadowRect | (layerRect & T), [&](int y0, int y1) {
        const QRect rows(T.x(), y0, T.width(), y1 - y0);
        if (maskBits) {
            LMShadowBlur::paintTinted(targetRows.bits, targetRows.bpl, opaqueTarget, layered.shadowRect & rows,
                                      maskBits, maskBpl, layered.maskOrigin, layered.color);
        }
        const QRect over = layerRect & rows;
        if (over.isEmpty())
            return;
        const QImage layerBand(layerBits + (over.y() - layerRect.y()) * layerBpl, layerRect.width(), over.height(),
                               layerBpl, QImage::Format_ARGB32_Premultiplied);
        QImage band = targetRows.band(y0, y1);
        QPainter painter(&band);
        painter.drawImage(QPoint(layerRect.x(), over.y() - y0), layerBand);
    });
}

bool castsShadow(const LMComposeMark &mark)
{
    return mark.photoShadow.color.alpha() > 0;
}

using ContentUser = std::function<void(const MarkContent &, const QTransform &)>;

// A text mark's content: nothing when it has no text or no whole line fits.
void withTextContent(const LMComposeMark &mark, const QTransform &toDevice, const ContentUser &use)
{
    const QSizeF size = mark.waterInPhotoRect.size();
    if (mark.text.isEmpty())
        return;
    const std::unique_ptr<QTextDocument> doc = mark.text.toDocument();
    const LMTextLayout layout(*doc, size.width(), size.height());
    if (layout.isEmpty())
        return;
    const LMRichText &text = mark.text;
    const auto makeDrawer = [&text, size]() -> Drawer {
        std::shared_ptr<QTextDocument> ownDoc = text.toDocument();
        auto ownLayout = std::make_shared<LMTextLayout>(*ownDoc, size.width(), size.height());
        return [ownDoc, ownLayout](QPainter &p) { ownLayout->draw(p); };
    };
    use(MarkContent{layout.inkBounds(), [&layout](QPainter &p) { layout.draw(p); }, true, makeDrawer}, toDevice);
}

// A picture mark's content, stretched over the box: nothing without a picture or opacity.
void withPictureContent(const LMComposeMark &mark, const QTransform &toDevice, const ContentUser &use)
{
    const QRectF box(QPointF(0.0, 0.0), mark.waterInPhotoRect.size());
    const double opacity = std::isfinite(mark.transparency) ? std::clamp(mark.transparency, 0.0, 1.0) : 1.0;
    if (mark.image.isNull() || opacity <= 0.0)
        return;
    // Premultiplied once here, so that no band converts the picture while drawing it.
    const QImage image = mark.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    MarkContent content;
    content.bounds = box;
    content.draw = [&image, box, opacity](QPainter &p) {
        p.setOpacity(opacity);
        p.drawImage(box, image);
    };
    content.inBands = true;
    use(content, toDevice);
}

// Builds what the mark draws, on the calling thread, and hands it to use(); nothing
// when the mark draws nothing (an empty rectangle among others).
void withContent(const LMComposeMark &mark, const QTransform &photoToDevice, const ContentUser &use)
{
    const QSizeF size = mark.waterInPhotoRect.size();
    if (!(size.width() > 0.0) || !(size.height() > 0.0))
        return;
    const QTransform toDevice = boxToDevice(mark, photoToDevice);
    if (mark.kind == LMComposeMark::Kind::Text)
        withTextContent(mark, toDevice, use);
    else
        withPictureContent(mark, toDevice, use);
}

// Draws a mark without a shadow straight onto the target.
void composeDirect(QImage &target, const LMComposeMark &mark, const QTransform &photoToDevice)
{
    withContent(mark, photoToDevice, [&](const MarkContent &content, const QTransform &toDevice) {
        const QRect region = clampedDeviceRect(toDevice.mapRect(content.bounds), target.rect(), 2);
        drawInBands(PixelRows::of(target), region, toDevice, content, false);
    });
}

// Draws a shadowed mark through a layer of its own, cropped to the mark's bounds. Marks
// are layered one at a time (each one's drawing, mask and blur shared out in bands), so
// at most one mark's layer and mask are held beside the photo.
void composeLayered(QImage &target, const LMComposeMark &mark, const QTransform &photoToDevice, const QSizeF &scale)
{
    withContent(mark, photoToDevice, [&](const MarkContent &content, const QTransform &toDevice) {
        if (const std::optional<Layered> layered =
                prepareLayered(target.rect(), content, toDevice, mark.photoShadow, scale))
            layOnto(target, *layered);
    });
}

// A shadowed mark's layer drawn before its target's pixels were there.
struct PreparedMark {
    bool done = false;  // drawn ahead; nothing to lay when layered is empty
    std::optional<Layered> layered;
};

const QSizeF kFullScale(1.0, 1.0);

// Photo space (y up, photo units) to the target's rows (y down, device pixels).
QTransform photoToDeviceFor(int targetHeight, const QSizeF &scale)
{
    return QTransform(scale.width(), 0.0, 0.0, -scale.height(), 0.0, targetHeight);
}

bool sameMark(const LMComposeMark &a, const LMComposeMark &b)
{
    return a.kind == b.kind && a.waterInPhotoRect == b.waterInPhotoRect && a.photoRotDegree == b.photoRotDegree
        && a.photoShadow == b.photoShadow && a.transparency == b.transparency
        && (a.image.cacheKey() == b.image.cacheKey() || a.image == b.image) && a.text == b.text;
}

qint64 bytesOf(const std::optional<Layered> &layered)
{
    return layered ? layered->layer.sizeInBytes() + layered->mask.sizeInBytes() : 0;
}

// The layers drawn ahead for earlier photos while layer sharing is on: the photos of a
// batch carry equal watermarks, and a layer depends only on its mark and the photo's size.
// The first thread to need a layer claims it and draws it; others wait for it instead of
// drawing it again. A thread waits only while it holds no claim of its own, so no two wait
// for each other. Made entries are only read; the most recently used stay within a budget.
class LayerCache
{
public:
    static LayerCache &instance()
    {
        static LayerCache cache;
        return cache;
    }

    void share()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_sharers;
    }
    void stopSharing()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_sharers == 0) {
            m_entries.clear();
            m_bytes = 0;
        }
    }
    bool isSharing()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_sharers > 0;
    }

    // The layer made for an equal mark on a target of this size, waiting while another
    // thread draws it; nothing when the caller is to draw it, fill() or abandon() it then.
    std::optional<std::optional<Layered>> findOrClaim(const LMComposeMark &mark, const QSize &size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const auto it = locate(mark, size);
            if (it == m_entries.end()) {
                m_entries.push_front({mark, size, std::nullopt, false});
                return std::nullopt;
            }
            if (it->made) {
                m_entries.splice(m_entries.begin(), m_entries, it);
                return m_entries.front().layered;
            }
            m_changed.wait(lock);
        }
    }

    void fill(const LMComposeMark &mark, const QSize &size, const std::optional<Layered> &layered)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = locate(mark, size);
        if (it != m_entries.end() && !it->made) {
            it->layered = layered;
            it->made = true;
            m_bytes += bytesOf(layered);
            evictOverBudget();
        }
        m_changed.notify_all();
    }

    void abandon(const LMComposeMark &mark, const QSize &size)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = locate(mark, size);
        if (it != m_entries.end() && !it->made)
            m_entries.erase(it);
        m_changed.notify_all();
    }

private:
    struct Entry {
        LMComposeMark mark;
        QSize size;
        std::optional<Layered> layered;
        bool made;
    };
    static constexpr qint64 kBudget = qint64(256) << 20;

    std::list<Entry>::iterator locate(const LMComposeMark &mark, const QSize &size)
    {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry &entry) { return entry.size == size && sameMark(entry.mark, mark); });
    }

    void evictOverBudget()
    {
        for (auto it = m_entries.end(); m_bytes > kBudget && it != m_entries.begin();) {
            --it;
            if (it->made && it != m_entries.begin()) {
                m_bytes -= bytesOf(it->layered);
                it = m_entries.erase(it);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_sharers = 0;
    std::list<Entry> m_entries;
    qint64 m_bytes = 0;
};

// Draws the layers of shadowed marks for a full-scale target of rect T, in list order,
// while their bytes stay within the budget; a mark over it and the later ones are left.
void prepareAhead(const QRect &T, const std::vector<LMComposeMark> &marks, std::vector<PreparedMark> &prepared,
                  const std::atomic<bool> &cancelled, qint64 budget)
{
    const QTransform photoToDevice = photoToDeviceFor(T.height(), kFullScale);
    LayerCache &cache = LayerCache::instance();
    const bool sharing = cache.isSharing();
    for (size_t i = 0; i < marks.size() && !cancelled; ++i) {
        const LMComposeMark &mark = marks[i];
        if (!castsShadow(mark))
            continue;
        if (sharing) {
            if (std::optional<std::optional<Layered>> made = cache.findOrClaim(mark, T.size())) {
                prepared[i].layered = std::move(*made);
                prepared[i].done = true;
                continue;
            }
        }
        bool refused = false;
        const Afford afford = [&](qint64 bytes) {
            refused = bytes > budget;
            budget -= refused ? 0 : bytes;
            return !refused;
        };
        withContent(mark, photoToDevice, [&](const MarkContent &content, const QTransform &toDevice) {
            prepared[i].layered = prepareLayered(T, content, toDevice, mark.photoShadow, kFullScale, afford);
        });
        if (refused) {
            if (sharing)
                cache.abandon(mark, T.size());
            return;
        }
        prepared[i].done = true;
        if (sharing)
            cache.fill(mark, T.size(), prepared[i].layered);
    }
}

// The marks onto the target, in list order; those drawn ahead are only laid on.
void composeMarks(QImage &target, const std::vector<LMComposeMark> &marks, const QSizeF &scale,
                  std::vector<PreparedMark> *prepared)
{
    const QImage::Format format = LMComposer::composeFormat(target);
    if (target.format() != format)
        target.convertTo(format);
    // Text is drawn on a 72-dpi surface; the photo's own resolution comes back after.
    const int dpmX = target.dotsPerMeterX();
    const int dpmY = target.dotsPerMeterY();
    target.setDotsPerMeterX(kDotsPerMeter72);
    target.setDotsPerMeterY(kDotsPerMeter72);

    const QTransform photoToDevice = photoToDeviceFor(target.height(), scale);
    for (size_t i = 0; i < marks.size(); ++i) {
        const LMComposeMark &mark = marks[i];
        if (prepared && (*prepared)[i].done) {
            if (std::optional<Layered> &layered = (*prepared)[i].layered) {
                layOnto(target, *layered);
                layered.reset();
            }
        } else if (castsShadow(mark)) {
            composeLayered(target, mark, photoToDevice, scale);
        } else {
            composeDirect(target, mark, photoToDevice);
        }
    }
    target.setDotsPerMeterX(dpmX);
    target.setDotsPerMeterY(dpmY);
}

} // namespace

struct LMComposer::Prepared::Data {
    LMPhotoSnapshot snapshot; // shares the marks the helper reads

    QSize size;
    std::vector<PreparedMark> marks;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<LMParallelBands::Started> started;

    ~Data()
    {
        cancelled = true;
        if (started)
            started->wait();
    }
};

LMComposer::Prepared::Prepared()
    : d(std::make_unique<Data>())
{
}

LMComposer::Prepared::~Prepared() = default;

std::unique_ptr<LMComposer::Prepared> LMComposer::prepare(const QSize &size, const LMPhotoSnapshot &snapshot)
{
    std::unique_ptr<Prepared> prepared(new Prepared);
    Prepared::Data &d = *prepared->d;
    d.snapshot = snapshot;
    d.size = size;
    const std::vector<LMComposeMark> &marks = d.snapshot.d->marks;
    if (size.isEmpty() || std::none_of(marks.begin(), marks.end(), castsShadow))
        return prepared;
    d.marks.resize(marks.size());
    const qint64 budget = qint64(size.width()) * size.height() * 4 / 3;
    d.started = LMParallelBands::start(
        [&d, &marks, budget] { prepareAhead(QRect(QPoint(), d.size), marks, d.marks, d.cancelled, budget); });
    return prepared;
}

void LMComposer::finish(QImage &target, Prepared &prepared)
{
    Prepared::Data &d = *prepared.d;
    if (d.started)
        d.started->wait();
    const std::vector<LMComposeMark> &marks = d.snapshot.d->marks;
    if (target.isNull() || marks.empty())
        return;
    composeMarks(target, marks, kFullScale, target.size() == d.size && d.started ? &d.marks : nullptr);
}

LMComposer::LayerSharing::LayerSharing()
{
    LayerCache::instance().share();
}

LMComposer::LayerSharing::~LayerSharing()
{
    LayerCache::instance().stopSharing();
}

QImage::Format LMComposer::composeFormat(const QImage &photo)
{
    return LMImageIO::workingFormat(photo);
}

void LMComposer::compose(QImage &target, const LMPhotoSnapshot &snapshot, const QSizeF &scale)
{
    const std::vector<LMComposeMark> &marks = snapshot.d->marks;
    if (target.isNull() || marks.empty() || !(scale.width() > 0.0) || !(scale.height() > 0.0))
        return;
    composeMarks(target, marks, scale, nullptr);
}
