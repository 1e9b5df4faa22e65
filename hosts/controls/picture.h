#pragma once
// CTQPicture: a picture holder (one owned image, a transparent colour) and its
// drawing: a rectangle of the picture into a rectangle of a painter, each axis
// stretched or tiled, with the transparent colour left out, or in the embossed
// look of a disabled button.
#include <QImage>
#include <QPainter>

#include "common/base/export.h"
#include "common/base/win32.h"
#include "common/files/global_memory.h"
#include "common/text/string_table.h"
#include "hosts/controls/logic/picture_layout.h"
#include "hosts/controls/logic/picture_pixels.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

class QEV_EXPORT CTQPicture {
 public:
    // With autoTransparent the transparent colour is taken from pixel (0, 0)
    // whenever a picture is set.
    explicit CTQPicture(BOOL autoTransparent = FALSE) noexcept;
    virtual ~CTQPicture();
    CTQPicture(const CTQPicture&) = delete;
    CTQPicture& operator=(const CTQPicture&) = delete;

    // ---- Holding ------------------------------------------------------------------
    // Takes the picture; FALSE, with nothing changed, for a null image.
    BOOL SetBitmap(const QImage& bitmap);
    // Takes a copy of the picture (in the 32-bit format of the screen); FALSE for a null image.
    BOOL SetFromPicture(const QImage& picture);
    // A new picture of the size in the format a painter on the reference device
    // draws best into (the screen's when null); FALSE for a size below 1 by 1.
    BOOL CreateCompatible(const QPaintDevice* reference, int width, int height);
    // Gives the picture away; the holder is empty afterwards.
    QImage Detach();
    void Clear();

    // PNG, BMP, JPEG or GIF bytes in a global memory block (of at least `size`
    // bytes); FALSE, with the picture kept, when they do not decode.
    BOOL LoadFromMemory(HGLOBAL memory, DWORD size);
    // The resource of a name ("#id" for a number) and type in a module's resources (null: the program's
    // own). Bitmaps are decoded directly, other types through LoadFromMemory on
    // a copy; FALSE, with the picture kept, when the resource is missing, empty or
    // does not decode.
    BOOL LoadFromResource(const char* name, const char* type, tqc::ModuleHandle module = nullptr);
    BOOL LoadFromResource(unsigned id, const char* type, tqc::ModuleHandle module = nullptr);

    // The colour at (x, y) becomes the transparent colour; FALSE outside the picture.
    BOOL PickTransparentColour(int x, int y);

    bool IsEmpty() const noexcept { return m_bitmap.isNull(); }
    const QImage& GetBitmap() const noexcept { return m_bitmap; }
    CTQSize GetSize() const noexcept;
    COLORREF GetTransparentColour() const noexcept { return m_transparentColour; }
    void SetTransparentColour(COLORREF colour) noexcept { m_transparentColour = colour; }

    // ---- Drawing ------------------------------------------------------------------
    // The whole picture into the destination; as DrawRect.
    int Draw(QPainter& painter, const CTQRect& destination, std::uint32_t flags);
    // Normalises both rectangles; 0 (nothing drawn) when either is empty, else DrawBits.
    int DrawRect(QPainter& painter, const CTQRect& source, const CTQRect& destination, std::uint32_t flags);
    // Draws the source rectangle into the destination rectangle with the flags
    // (tqc::TQPICTURE_*); always 1.
    int DrawBits(QPainter& painter, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                 std::uint32_t flags);
    // The embossing step of the disabled look: the shape of `image` (every pixel
    // but pure white) in the highlight colour one pixel right and down, then in
    // the shadow colour in place. Nothing for a null image.
    static void DrawDisabled(const QImage& image, QPainter& target, int x, int y, int width, int height);

 private:
    void Take(const QImage& bitmap);

    QImage m_bitmap;
    COLORREF m_transparentColour = RGB(192, 192, 192);
    BOOL m_autoTransparent;
};

namespace tqc {

// The picture with the pixels of the key colour fully transparent (32-bit ARGB).
QEV_EXPORT QImage KeyedImage(const QImage& image, COLORREF key);
// The embossed look of a picture at (x, y): its shape (every pixel but pure
// white; a picture with alpha is first laid on white) in the highlight colour one
// pixel right and down, then in the shadow colour in place.
QEV_EXPORT void DrawEmbossed(QPainter& painter, const QImage& image, int x, int y);

}  // namespace tqc
