#pragma once
// The graph renderer: draws one graph model through the drawing layer's
// canvas, into a display window's canvas or a canvas over an image's pixels.
//
// The picture is split in two. The static part (canvas, legend, labels, tick
// labels, plot area with its border and grid) is drawn into a background
// buffer of our own, and only when it was invalidated; every render copies it
// out and draws the data (the plots' polylines and the axis markers) over it,
// clipped to the plot area. A back buffer gives flicker-free output. The
// whole picture can be turned into one of four orientations: 0 as is, 1 a
// quarter turn clockwise, 2 mirrored left to right (texts stay readable), 3 a
// quarter turn counter-clockwise.
//
// Geometry follows the cell grid of window drawing (integer coordinates
// address whole pixels, lines leave out their end pixel, no antialiasing);
// dashed pens come out solid when wider than one pixel. Where the canvas or
// the plot background is transparent, the background buffer holds the key
// colour RGB(1, 2, 3) there and its copy leaves those pixels alone, so what
// the target showed (an image under an overlay) stays visible.
//
// The renderer has no lock: its owner calls it only while the model cannot
// change.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/graphs/graph_info.h"
#include "common/drawing/canvas.h"
#include "common/drawing/image_canvas.h"

namespace Qev {

// An area in whole pixels: its top-left corner and size.
struct GraphArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const GraphArea&, const GraphArea&) = default;
};

struct GraphSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const GraphSize&, const GraphSize&) = default;
};

// A device point; far outside the int range while it is computed.
struct DevicePoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};

// Measures texts as the renderer lays them out: the width along the text and
// the height across it, in whole pixels, whatever way the font is turned.
class IGraphTextMeasurer {
public:
    virtual ~IGraphTextMeasurer() = default;
    virtual GraphSize Measure(std::string_view text, const tqc::draw::FontSpec& font) = 0;
};

// The text engine's logical extents, rounded up to whole pixels.
class CGraphTextMeasurer final : public IGraphTextMeasurer {
public:
    GraphSize Measure(std::string_view text, const tqc::draw::FontSpec& font) override;
};

// What the last background drawing laid out, in unrotated buffer
// coordinates (the logical frame of width w and height h).
struct GraphLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The margins once labels, legend and tick labels took their room.
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    GraphArea plot;
    bool legend = false;
    GraphArea legendArea;
    std::int32_t legendTextHeight = 0;  // of "Oj": a row is 3 pixels more
    std::vector<std::string> legendLabels;
    // Ticks in the order ComputeTicks gives them, and the labels drawn.
    std::vector<double> xTicks, yTicks;
    std::vector<std::int32_t> xTickPositions, yTickPositions;
    std::vector<std::string> xTickLabels, yTickLabels;
    std::vector<GraphArea> xTickLabelAreas, yTickLabelAreas;
    bool xLabel = false, yLabel = false;
    GraphArea xLabelArea, yLabelArea;
};

class CGraphRenderer {
public:
    // The transparency key colour: RGB(1, 2, 3).
    static constexpr std::uint32_t kTransparentKey = 0x030201;
    // Margins and gaps, in pixels.
    static constexpr std::int32_t kGap = 5;

    // Draws `info`, which must outlive the renderer; texts are measured by
    // `measurer` (the text engine's measures when null).
    explicit CGraphRenderer(const CGraphInfo& info, std::shared_ptr<IGraphTextMeasurer> measurer = nullptr);
    virtual ~CGraphRenderer();
    CGraphRenderer(const CGraphRenderer&) = delete;
    CGraphRenderer& operator=(const CGraphRenderer&) = delete;

    // Over an image: the picture at the size of the target, at its origin.
    void Render(tqc::draw::CTQCanvas* target, GraphSize size, std::int32_t orientation);
    // In a window: the part `source` (canvas units) of the graph drawn into
    // `destination` (the target's pixels), fonts scaled with it.
    void Render(tqc::draw::CTQCanvas* target, const GraphArea& source, const GraphArea& destination,
                std::int32_t orientation);
    // The next render draws the background anew.
    void Invalidate() { m_backgroundDirty = true; }

    void CreateBackBuffer(tqc::draw::CTQCanvas* reference);
    void CreateBackgroundBuffer(tqc::draw::CTQCanvas* reference);
    void ReleaseBackBuffer();
    void ReleaseBackgroundBuffer();

    bool IsBackgroundDirty() const { return m_backgroundDirty; }
    bool HasBackBuffer() const { return m_back.canvas != nullptr; }
    bool HasBackgroundBuffer() const { return m_background.canvas != nullptr; }
    // How many times the background has been drawn.
    std::int64_t BackgroundDrawings() const { return m_backgroundDrawings; }
    GraphSize BufferSize() const { return {m_bufferWidth, m_bufferHeight}; }
    const GraphLayout& Layout() const { return m_layout; }
    // The background buffer's pixels (blue, green, red, unused byte; rows of
    // four bytes a pixel), empty when there is none.
    tqc::draw::ImageView BackgroundPixels() const { return m_background.view; }

    // The polylines one plot draws, in target pixels, by the mapping of the
    // last background drawing: runs on one row or column already collapsed.
    std::vector<std::vector<DevicePoint>> PlotPolylines(const CGraphPlot& plot);
    // A data point in target pixels by that mapping.
    DevicePoint DataToDevice(double x, double y) const;

    // A point of the unrotated frame in a buffer of that size turned as the
    // orientation says; other orientations leave it.
    static DevicePoint TransformPoint(DevicePoint p, std::int32_t orientation, std::int32_t bufferWidth,
                                      std::int32_t bufferHeight);
    // A text direction (0..3) turned as the orientation says; 4 for a
    // direction or an orientation above 3.
    static std::int32_t TransformSide(std::int32_t orientation, std::int32_t direction);
    // Ticks of an axis over a device span from `origin` of `length` pixels:
    // values and positions, positions in increasing order; a crowded or
    // empty range has a tick at each end.
    static void ComputeTicks(const CGraphAxis& axis, std::int32_t origin, std::int32_t length,
                             std::vector<double>& values, std::vector<std::int32_t>& positions);
    // Rounds half away from zero (minus half for 0); INT_MIN outside the int range.
    static std::int32_t Nearest(double value);

private:
    struct Buffer {
        std::vector<std::uint8_t> pixels;
        tqc::draw::ImageView view;
        std::unique_ptr<tqc::draw::CTQImageCanvas> canvas;
    };
    struct Rect {
        std::int64_t left, top, right, bottom;
    };

    void CreateBuffer(Buffer& buffer, tqc::draw::CTQCanvas* reference, const char* operation);
    static void ReleaseBuffer(Buffer& buffer);
    void DrawSequence(tqc::draw::CTQCanvas* target);
    void DrawBackground();
    void DrawPlot(tqc::draw::CTQCanvas& canvas, const CGraphPlot& plot);
    void DrawMarkers(tqc::draw::CTQCanvas& canvas);
    void DrawPolylines(tqc::draw::CTQCanvas& canvas, const tqc::draw::Pen& pen);

    DevicePoint Transform(DevicePoint p) const;
    Rect TransformRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const;
    tqc::draw::FontSpec MakeFont(const FontValue& font, std::int32_t direction) const;
    GraphSize MeasureText(std::string_view text, const tqc::draw::FontSpec& font);
    void DrawText(tqc::draw::CTQCanvas& canvas, std::string_view text, const tqc::draw::FontSpec& font,
                  std::int32_t direction, const Rect& area, const RGBColor& color, bool clipped);

    // Run collapsing of DrawPlot.
    void AddPoint(DevicePoint p);
    void FlushRun();

    const CGraphInfo& m_info;
    std::shared_ptr<IGraphTextMeasurer> m_measurer;
    std::int32_t m_bufferWidth = 0, m_bufferHeight = 0;
    std::int32_t m_sourceX = 0, m_sourceY = 0;
    std::int32_t m_destinationWidth = 0, m_destinationHeight = 0;
    std::int32_t m_destinationX = 0, m_destinationY = 0;
    std::int32_t m_orientation = 4;
    double m_fontScaleX = 1.0, m_fontScaleY = 1.0;
    bool m_backgroundDirty = false;
    Buffer m_background;
    Buffer m_back;
    GraphArea m_plotArea;
    double m_dataMinX = 0, m_dataMinY = 0;
    std::int32_t m_deviceOriginX = 0, m_deviceOriginY = 0;
    double m_scaleX = 0, m_scaleY = 0;
    // Whether data land in the back buffer (no destination offset) while drawn.
    bool m_intoBackBuffer = false;
    std::int64_t m_backgroundDrawings = 0;
    GraphLayout m_layout;

    // The polylines being built, their points one after the other.
    std::vector<DevicePoint> m_polylinePoints;
    std::vector<std::size_t> m_polylineCounts;
    std::vector<DevicePoint> m_current;
    bool m_hasLast = false;
    DevicePoint m_last;
    bool m_runH = false, m_runV = false;
    std::int64_t m_runLow = 0, m_runHigh = 0;
    std::vector<tqc::draw::PointD> m_drawn;
};

}  // namespace Qev
