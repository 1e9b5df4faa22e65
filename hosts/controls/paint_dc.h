#pragma once
// Off-screen painting: a painter over a picture for its lifetime, a guard that
// restores a painter's state, and the paint buffer of one paint, which draws
// into an image of the painted rectangle and copies it onto its target in one
// block at its end.
#include <QImage>
#include <QPainter>
#include <QRect>

#include "common/base/export.h"

// A painter on a picture. The picture takes the reference device's resolution
// (the screen's when null), so that point sizes come out as they would there;
// destruction ends the painting, after which the picture can be used or freed.
class QEV_EXPORT CTQBitmapDC : public QPainter {
 public:
    explicit CTQBitmapDC(QImage& bitmap, const QPaintDevice* reference = nullptr);
    ~CTQBitmapDC();
    CTQBitmapDC(const CTQBitmapDC&) = delete;
    CTQBitmapDC& operator=(const CTQBitmapDC&) = delete;
};

// Saves a painter's state (pen, brush, font, transform, clipping...) and restores
// it when it goes; nested guards restore in the reverse order of their making.
class QEV_EXPORT CTQSaveDC {
 public:
    explicit CTQSaveDC(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~CTQSaveDC() { m_painter.restore(); }
    CTQSaveDC(const CTQSaveDC&) = delete;
    CTQSaveDC& operator=(const CTQSaveDC&) = delete;

 private:
    QPainter& m_painter;
};

// The paint buffer of one paint. Drawing through it (operator->, GetPainter) at
// the target's own coordinates lands in an image of the rectangle, in device
// pixels; the destructor copies the image onto the target at the rectangle,
// unless the copy-back is suppressed. A printing target (a printer) is drawn
// on straight through. The buffer starts with the target's
// pen, brush, font and background; with `fill` the rectangle starts in the
// target's background colour, else its content is undefined and the painter
// must cover it.
class QEV_EXPORT CTQMemDC {
 public:
    // The rectangle is in the target's logical coordinates.
    CTQMemDC(QPainter& target, const QRect& rect, bool fill);
    // A null rectangle stands for the target's clip box (its device when it has no clipping).
    CTQMemDC(QPainter* target, const QRect* rect, bool fill);
    ~CTQMemDC();
    CTQMemDC(const CTQMemDC&) = delete;
    CTQMemDC& operator=(const CTQMemDC&) = delete;

    QPainter* GetPainter() noexcept { return m_offScreen ? &m_painter : m_target; }
    QPainter* operator->() noexcept { return GetPainter(); }
    QPainter& operator*() noexcept { return *GetPainter(); }

    const QRect& GetRect() const noexcept { return m_rect; }
    bool IsOffScreen() const noexcept { return m_offScreen; }
    void SetCopyBackSuppressed(bool suppressed) noexcept { m_copyBackSuppressed = suppressed; }
    bool IsCopyBackSuppressed() const noexcept { return m_copyBackSuppressed; }

 private:
    void Initialise(QPainter* target, const QRect* rect, bool fill);

    QImage m_bitmap;
    QPainter m_painter;
    QPainter* m_target = nullptr;
    QRect m_rect;
    QRect m_deviceRect;
    bool m_offScreen = false;
    bool m_copyBackSuppressed = false;
};
