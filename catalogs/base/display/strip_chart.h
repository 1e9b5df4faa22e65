#pragma once
// The strip chart that the table-drawing and the audio waveform blocks draw
// over the image passing through them: one horizontal strip per channel,
// stacked from the top (the last channel in the top strip), each with a white
// grid and a green trace that shows, column by column, the lowest to the
// highest value of the samples falling into the column; with labels, a red
// "Channel %d" caption and a white scale on the left of each strip.
//
// The pixels of the grid and the trace are written straight into the
// surface (8-bit BGR, 3 bytes a pixel, or BGRA, 4); the texts are drawn with
// the drawing layer in "Arial" 10 px.
#include <cstdint>
#include <optional>
#include <string>

#include "catalogs/base/image/image_block.h"
#include "common/drawing/image_canvas.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev::base {

// Where the strips lie on a surface of W x H pixels.
struct StripLayout {
    int gap = 0;         // rows above each strip
    int height = 0;      // rows of a strip (its bottom row is top + height)
    int x0 = 0;          // the plot's first column (the axis)
    int plotWidth = 0;   // columns of the trace
    int channels = 0;
    bool labels = false;

    int Top(int strip) const { return (strip + 1) * gap + strip * height; }
    int Centre(int strip) const { return Top(strip) + (height >> 1); }

    // The layout, or none when the surface is too small for it (strips of
    // less than 4 rows, no room left of the plot for the scale) or there are
    // no channels: nothing is drawn then.
    static std::optional<StripLayout> Of(int width, int height, int channels, bool labels);
};

// A surface of 8-bit BGR(A) pixels in someone else's buffer.
struct StripSurface {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int step = 0;
    int pixelSize = 3;

    std::uint8_t* At(int x, int y) const { return data + std::ptrdiff_t(y) * step + std::ptrdiff_t(x) * pixelSize; }
    void White(int x, int y) const;
    void Green(int x, int y) const;
    // The pixel blended towards green by the weight in [0, 1].
    void TowardsGreen(int x, int y, double weight) const;
};

// Draws one strip's grid.
void DrawStripGrid(const StripSurface&, const StripLayout&, int strip);

// The trace of one column: the lowest and highest value of its samples on a
// scale where -1 is the strip's bottom row and 1 its top row; a column into
// which nothing fell (highest below lowest) draws nothing.
void DrawStripColumn(const StripSurface&, const StripLayout&, int strip, int column, double lowest, double highest);

// Runs over the columns of a strip: the samples (given by index) that fall
// into each column, with the midpoints towards the neighbouring columns'
// samples, give the column's lowest and highest normalised value.
template <class Normalised>
void DrawStripTrace(const StripSurface& surface, const StripLayout& layout, int strip, std::int64_t samples,
                    Normalised&& normalised)
{
    const double perColumn = double(samples) / layout.plotWidth;
    std::int64_t start = 0;
    for (int column = 0; column < layout.plotWidth; ++column) {
        double highest = -1.0, lowest = 1.0;
        const auto take = [&](double v) {
            if (v > highest)
                highest = v;
            if (v < lowest)
                lowest = v;
        };
        const std::int64_t end = std::min<std::int64_t>(std::int64_t((column + 1) * perColumn), samples);
        for (std::int64_t i = start; i < end; ++i)
            take(normalised(i));
        // The midpoints join the trace to the neighbouring columns' samples.
        if (end > 0 && end < samples)
            take((normalised(end - 1) + normalised(end)) * 0.5);
        if (column > 0 && start > 0 && start < samples)
            take((normalised(start - 1) + normalised(start)) * 0.5);
        start = std::max(start, end);
        DrawStripColumn(surface, layout, strip, column, std::max(lowest, -1.0), std::min(highest, 1.0));
    }
}

// The texts of the strips: each strip's caption and scale.
void DrawStripLabels(tqc::draw::CTQCanvas& canvas, const StripLayout& layout);
// The font and the colours of the strip texts.
tqc::draw::FontSpec StripFont();
inline constexpr tqc::draw::Rgba8 kStripCaption{255, 0, 0, 250};
inline constexpr tqc::draw::Rgba8 kStripScale{255, 255, 255, 250};

// The image blocks that draw over the image on "InputImage" into
// "OutputImage": an 8-bit image of the block's own drawing format (BGR or
// BGRA) is drawn on in place and handed on (the output takes over its
// pixels), any other through a working image of that format converted from it
// and back. The layout of the image is compared at every activation; another
// one prepares the block again.
class CDrawnImageBlock : public CImageBlock {
public:
    CDrawnImageBlock(const OBJECT_CREATIONCTX* context, std::int32_t drawingModel)
        : CImageBlock(context), m_drawingModel(drawingModel)
    {
    }

protected:
    // Binds the image input and the output, and prepares for the image.
    void InitImages();
    // Whether the image on the input is another one than the block prepared for.
    bool ImageChanged() const { return ImageLayout::Of(*m_background) != m_layout; }
    void PrepareImages();
    // The surface to draw on for this frame; EndSurface hands it to the output.
    StripSurface BeginSurface();
    void EndSurface();
    void DoneImages();
    static tqc::draw::ImageView View(const StripSurface&);

    IImage* m_background = nullptr;
    IImage* m_output = nullptr;

private:
    std::int32_t m_drawingModel;
    counted<IImage> m_working;
    ImageLayout m_layout;
    bool m_convert = false;
};

// The strip charts (BGR): their pins, and a frame drawn with the texts
// through the drawing layer.
class CStripChartBlock : public CDrawnImageBlock {
public:
    explicit CStripChartBlock(const OBJECT_CREATIONCTX* context) : CDrawnImageBlock(context, COLOR_MODEL_BGR) {}

protected:
    // The pins and parameters every strip chart has, with the data input between
    // the image input and the output.
    void RegisterStripPins(const pin_info& dataInput);
    void CheckStripPins(const char* dataInputID);
    // Draws the frame: `draw` draws on the surface and, with labels, through
    // the canvas attached to it. The output is stamped.
    template <class Draw>
    void DrawFrame(Draw&& draw)
    {
        if (ImageChanged())
            PrepareImages();
        const StripSurface surface = BeginSurface();
        const bool labels = m_label->GetValue();
        if (surface.width > 0 && surface.height > 0) {
            tqc::draw::CTQCanvas* canvas = nullptr;
            if (labels && m_canvas.attach(View(surface)))
                canvas = &m_canvas;
            draw(surface, labels, canvas);
            m_canvas.detach();
        }
        EndSurface();
        Stamp(m_output);
    }
    void DoneStrips()
    {
        m_canvas.detach();
        DoneImages();
    }

    IBool* m_label = nullptr;

private:
    tqc::draw::CTQImageCanvas m_canvas;
};

}  // namespace Qev::base
