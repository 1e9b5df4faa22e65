#include "hosts/controls/picture.h"

#include <cstring>
#include <string>

#include "common/drawing/pixel_rows.h"
#include "common/files/module_resources.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/paint_dc.h"
#include "hosts/controls/shared_resources.h"

namespace tqc {

namespace {

constexpr QImage::Format kPictureFormat = QImage::Format_ARGB32;

// A colour as the four bytes of a 32-bit ARGB pixel in memory (blue first).
void PixelBytes(COLORREF colour, std::uint8_t out[4])
{
    out[0] = GetBValue(colour);
    out[1] = GetGValue(colour);
    out[2] = GetRValue(colour);
    out[3] = 0xFF;
}

QImage EmbossShapeImage(const QImage& onWhite, COLORREF colour)
{
    QImage out(onWhite.size(), kPictureFormat);
    std::uint8_t bytes[4];
    PixelBytes(colour, bytes);
    for (int y = 0; y < onWhite.height(); ++y)
        PaintEmbossShape(onWhite.constScanLine(y), out.scanLine(y), onWhite.width(), bytes);
    return out;
}

}  // namespace

QImage KeyedImage(const QImage& image, COLORREF key)
{
    QImage keyed = image.convertToFormat(kPictureFormat);
    draw::rows::ExpandOptions options;
    options.key = draw::Rgba8{GetRValue(key), GetGValue(key), GetBValue(key), 0xFF};
    for (int y = 0; y < keyed.height(); ++y)
        draw::rows::expand(draw::PixelFormat::Bgra32, keyed.constScanLine(y), keyed.scanLine(y), keyed.width(),
                           options);
    return keyed;
}

void DrawEmbossed(QPainter& painter, const QImage& image, int x, int y)
{
    if (image.isNull())
        return;
    QImage onWhite(image.size(), kPictureFormat);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, image);
    const CTQSaveDC saved(painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x + 1, y + 1, EmbossShapeImage(onWhite, tqc::GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter.drawImage(x, y, EmbossShapeImage(onWhite, tqc::GetSysColor(COLOR_BTNSHADOW)));
}

}  // namespace tqc

CTQPicture::CTQPicture(BOOL autoTransparent) noexcept : m_autoTransparent(autoTransparent) {}

CTQPicture::~CTQPicture() = default;

void CTQPicture::Take(const QImage& bitmap)
{
    m_bitmap = bitmap;
    if (m_autoTransparent)
        PickTransparentColour(0, 0);
}

BOOL CTQPicture::SetBitmap(const QImage& bitmap)
{
    if (bitmap.isNull())
        return FALSE;
    Take(bitmap);
    return TRUE;
}

BOOL CTQPicture::SetFromPicture(const QImage& picture)
{
    if (picture.isNull())
        return FALSE;
    return SetBitmap(picture.convertToFormat(tqc::kPictureFormat));
}

BOOL CTQPicture::CreateCompatible(const QPaintDevice* reference, int width, int height)
{
    if (width < 1 || height < 1)
        return FALSE;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (reference && reference->devType() == QInternal::Image)
        format = static_cast<const QImage*>(reference)->format();
    QImage bitmap(width, height, format);
    if (bitmap.isNull())
        return FALSE;
    bitmap.fill(0);
    return SetBitmap(bitmap);
}

QImage CTQPicture::Detach()
{
    QImage bitmap;
    bitmap.swap(m_bitmap);
    return bitmap;
}

void CTQPicture::Clear()
{
    m_bitmap = QImage();
}

BOOL CTQPicture::LoadFromMemory(HGLOBAL memory, DWORD size)
{
    if (!memory || size == 0 || size > GlobalSize(memory) || size > DWORD{INT32_MAX})
        return FALSE;
    const void* bytes = GlobalLock(memory);
    if (!bytes)
        return FALSE;
    QImage picture;
    const bool decoded = picture.loadFromData(static_cast<const uchar*>(bytes), static_cast<int>(size));
    GlobalUnlock(memory);
    return decoded ? SetFromPicture(picture) : FALSE;
}

BOOL CTQPicture::LoadFromResource(const char* name, const char* type, tqc::ModuleHandle module)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!name || !type || !tqc::LoadResourceData(module, name, type, data, &size) || size > DWORD{INT32_MAX})
        return FALSE;
    if (std::strcmp(type, tqc::kBitmapType) == 0) {
        QImage bitmap;
        bitmap.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size));
        return SetBitmap(bitmap);
    }
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return FALSE;
    BOOL loaded = FALSE;
    if (void* copy = GlobalLock(memory)) {
        std::memcpy(copy, data, size);
        GlobalUnlock(memory);
        loaded = LoadFromMemory(memory, size);
    }
    GlobalFree(memory);
    return loaded;
}

BOOL CTQPicture::LoadFromResource(unsigned id, const char* type, tqc::ModuleHandle module)
{
    return LoadFromResource(("#" + std::to_string(id)).c_str(), type, module);
}

BOOL CTQPicture::PickTransparentColour(int x, int y)
{
    if (m_bitmap.isNull() || !m_bitmap.valid(x, y))
        return FALSE;
    m_transparentColour = tqc::ToColorRef(m_bitmap.pixelColor(x, y));
    return TRUE;
}

CTQSize CTQPicture::GetSize() const noexcept
{
    return m_bitmap.isNull() ? CTQSize{0, 0} : CTQSize{m_bitmap.width(), m_bitmap.height()};
}

int CTQPicture::Draw(QPainter& painter, const CTQRect& destination, std::uint32_t flags)
{
    const CTQSize size = GetSize();
    return DrawRect(painter, {0, 0, size.cx, size.cy}, destination, flags);
}

int CTQPicture::DrawRect(QPainter& painter, const CTQRect& source, const CTQRect& destination, std::uint32_t flags)
{
    CTQRect src = source;
    CTQRect dst = destination;
    tqc::NormalizeRect(src);
    tqc::NormalizeRect(dst);
    const tqc::PictureBox s = tqc::BoxOf(src);
    const tqc::PictureBox d = tqc::BoxOf(dst);
    if (s.width == 0 || s.height == 0 || d.width == 0 || d.height == 0)
        return 0;
    return DrawBits(painter, s.x, s.y, s.width, s.height, d.x, d.y, d.width, d.height, flags);
}

int CTQPicture::DrawBits(QPainter& painter, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                         std::uint32_t flags)
{
    if (m_bitmap.isNull())
        return 1;
    const bool disabled = (flags & tqc::TQPICTURE_DISABLED) != 0;
    const bool transparent = disabled || (flags & tqc::TQPICTURE_TRANSPARENT) != 0;
    const QImage picture = transparent ? tqc::KeyedImage(m_bitmap, m_transparentColour) : m_bitmap;
    // Tiles as stretched copies, pixel for pixel (no smoothing), in the painter's own coordinates.
    const auto drawTiles = [&](QPainter& target, int originX, int originY) {
        const CTQSaveDC saved(target);
        target.setRenderHint(QPainter::SmoothPixmapTransform, false);
        tqc::ForEachPictureTile({sx, sy, sw, sh}, {originX, originY, dw, dh}, flags, [&](const tqc::PictureTile& t) {
            target.drawImage(QRect(t.destination.x, t.destination.y, t.destination.width, t.destination.height),
                             picture, QRect(t.source.x, t.source.y, t.source.width, t.source.height));
        });
    };
    if (!disabled) {
        drawTiles(painter, dx, dy);
        return 1;
    }
    // The picture on white at the destination's size, then embossed.
    QImage onWhite(dw, dh, QImage::Format_ARGB32_Premultiplied);
    if (onWhite.isNull())
        return 1;
    onWhite.fill(Qt::white);
    {
        CTQBitmapDC bitmapDC(onWhite, painter.device());
        drawTiles(bitmapDC, 0, 0);
    }
    DrawDisabled(onWhite, painter, dx, dy, dw, dh);
    return 1;
}

void CTQPicture::DrawDisabled(const QImage& image, QPainter& target, int x, int y, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return;
    tqc::DrawEmbossed(target, image.copy(0, 0, width, height), x, y);
}
