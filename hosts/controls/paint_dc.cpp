#include "hosts/controls/paint_dc.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/base/exceptions.h"

namespace {

// Dots per metre of a resolution in dots per inch.
int DotsPerMeter(qreal dpi)
{
    return qRound(dpi / 0.0254);
}

bool IsPrinting(const QPaintDevice* device)
{
    return device->devType() == QInternal::Printer;
}

}  // namespace

// ---- CTQBitmapDC --------------------------------------------------------------------

CTQBitmapDC::CTQBitmapDC(QImage& bitmap, const QPaintDevice* reference)
{
    qreal dpiX = 96;
    qreal dpiY = 96;
    if (reference) {
        dpiX = reference->logicalDpiX();
        dpiY = reference->logicalDpiY();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        dpiX = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        dpiY = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    }
    if (!bitmap.isNull()) {
        bitmap.setDotsPerMeterX(DotsPerMeter(dpiX));
        bitmap.setDotsPerMeterY(DotsPerMeter(dpiY));
        begin(&bitmap);
    }
}

CTQBitmapDC::~CTQBitmapDC()
{
    if (isActive())
        end();
}

// ---- CTQMemDC -----------------------------------------------------------------------

CTQMemDC::CTQMemDC(QPainter& target, const QRect& rect, bool fill)
{
    Initialise(&target, &rect, fill);
}

CTQMemDC::CTQMemDC(QPainter* target, const QRect* rect, bool fill)
{
    Initialise(target, rect, fill);
}

void CTQMemDC::Initialise(QPainter* target, const QRect* rect, bool fill)
{
    if (!target || !target->isActive() || !target->device())
        throw CTQLogicException("The paint buffer needs a painter that paints");
    m_target = target;
    const QTransform toDevice = target->combinedTransform();
    if (rect) {
        m_rect = *rect;
    } else if (target->hasClipping()) {
        m_rect = target->clipBoundingRect().toAlignedRect();
    } else {
        const QPaintDevice* device = target->device();
        m_rect = toDevice.inverted().mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
    }
    m_offScreen = !IsPrinting(target->device());
    if (m_offScreen) {
        const qreal ratio = target->device()->devicePixelRatioF();
        m_deviceRect = toDevice.mapRect(QRectF(m_rect)).toAlignedRect();
        // An empty rectangle paints into a one-pixel scratch image that is never copied.
        const QSize size = m_deviceRect.isEmpty() ? QSize(1, 1) : m_deviceRect.size() * ratio;
        m_bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_bitmap.setDevicePixelRatio(ratio);
        m_bitmap.setDotsPerMeterX(DotsPerMeter(target->device()->logicalDpiX()));
        m_bitmap.setDotsPerMeterY(DotsPerMeter(target->device()->logicalDpiY()));
        m_painter.begin(&m_bitmap);
        m_painter.setRenderHints(target->renderHints());
        m_painter.setPen(target->pen());
        m_painter.setBrush(target->brush());
        m_painter.setFont(target->font());
        m_painter.setBackground(target->background());
        m_painter.setBackgroundMode(target->backgroundMode());
        m_painter.setLayoutDirection(target->layoutDirection());
        // The target's logical coordinates, moved to the rectangle's corner.
        m_painter.setTransform(toDevice * QTransform::fromTranslate(-m_deviceRect.x(), -m_deviceRect.y()));
    }
    if (fill)
        GetPainter()->fillRect(m_rect, target->background().color());
}

CTQMemDC::~CTQMemDC()
{
    if (!m_offScreen)
        return;
    m_painter.end();
    if (m_copyBackSuppressed || m_deviceRect.isEmpty())
        return;
    m_target->save();
    m_target->setWorldMatrixEnabled(false);
    m_target->setViewTransformEnabled(false);
    m_target->setCompositionMode(QPainter::CompositionMode_Source);
    m_target->setOpacity(1.0);
    m_target->drawImage(m_deviceRect.topLeft(), m_bitmap);
    m_target->restore();
}
