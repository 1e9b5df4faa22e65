#include "catalogs/graphs/graph_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>

#include "common/drawing/color.h"
#include "common/drawing/text.h"
#include "common/graphics/truncation.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

using tqc::draw::CTQCanvas;
using tqc::draw::PointD;
using tqc::draw::RectD;
using tqc::draw::Rgba8;

// The largest buffer drawn: the canvas's largest side, and a pixel count that
// a zoomed window cannot push into gigabytes.
constexpr std::int32_t kLargestSide = 32767;
constexpr std::int64_t kLargestPixelCount = std::int64_t{1} << 26;
// Device points beyond this distance are cut away before they are drawn; the
// plot area's clip lies well inside.
constexpr double kFarAway = 16384.0;

Rgba8 ColorOf(const RGBColor& color) { return tqc::draw::color::fromColorRef(RGBToCOLORREF(color)); }
constexpr Rgba8 kKey = tqc::draw::color::fromColorRef(CGraphRenderer::kTransparentKey);

tqc::draw::PenStyle PenStyleOf(std::int32_t code)
{
    switch (code) {
    case PEN_STYLE_SOLID:
        return tqc::draw::PenStyle::Solid;
    case PEN_STYLE_DASH:
        return tqc::draw::PenStyle::Dash;
    case PEN_STYLE_DOT:
        return tqc::draw::PenStyle::Dot;
    case PEN_STYLE_DASHDOT:
        return tqc::draw::PenStyle::DashDot;
    case PEN_STYLE_DASHDOTDOT:
        return tqc::draw::PenStyle::DashDotDot;
    default:
        return tqc::draw::PenStyle::Null;
    }
}

// A pen of the line's style, effective width and colour.
tqc::draw::Pen PenOf(const LineStyle& line)
{
    tqc::draw::Pen pen;
    pen.color = ColorOf(line.color);
    pen.width = line.EffectiveWidth();
    pen.style = PenStyleOf(line.penStyle);
    return pen;
}

RectD RectOf(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    return {double(left), double(top), double(right - left), double(bottom - top)};
}

// Cuts the segment a-b to the box [-kFarAway, kFarAway] on both axes; false
// when nothing of it lies inside.
bool ClipFar(PointD& a, PointD& b)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x + kFarAway) || !edge(dx, kFarAway - a.x) || !edge(-dy, a.y + kFarAway) ||
        !edge(dy, kFarAway - a.y))
        return false;
    const PointD start = a;
    if (t1 < 1.0)
        b = {std::round(start.x + t1 * dx), std::round(start.y + t1 * dy)};
    if (t0 > 0.0)
        a = {std::round(start.x + t0 * dx), std::round(start.y + t0 * dy)};
    return true;
}

bool Near(const DevicePoint& p) { return std::llabs(p.x) <= kFarAway && std::llabs(p.y) <= kFarAway; }

}  // namespace

// ---- Text measures -----------------------------------------------------------

GraphSize CGraphTextMeasurer::Measure(std::string_view text, const tqc::draw::FontSpec& font)
{
    tqc::draw::FontSpec upright = font;
    upright.angle = 0;
    const tqc::draw::TextExtent extent = tqc::draw::measureText(text, upright);
    return {detail::TruncateToInt32(std::ceil(extent.width)), detail::TruncateToInt32(std::ceil(extent.height))};
}

// ---- Construction and buffers -------------------------------------------------

CGraphRenderer::CGraphRenderer(const CGraphInfo& info, std::shared_ptr<IGraphTextMeasurer> measurer)
    : m_info(info), m_measurer(measurer ? std::move(measurer) : std::make_shared<CGraphTextMeasurer>())
{
}

CGraphRenderer::~CGraphRenderer()
{
    ReleaseBackBuffer();
    ReleaseBackgroundBuffer();
}

void CGraphRenderer::CreateBuffer(Buffer& buffer, CTQCanvas* reference, const char* operation)
{
    if (!reference)
        throw CLogicExceptionImpl("[CGraphRenderer::%s()] gcCompatibleRef is NULL", operation);
    ReleaseBuffer(buffer);
    const std::int64_t pixels = std::int64_t{m_bufferWidth} * m_bufferHeight;
    if (m_bufferWidth > kLargestSide || m_bufferHeight > kLargestSide || pixels > kLargestPixelCount)
        throw CLogicExceptionImpl("[CGraphRenderer::%s()] ::CreateCompatibleBitmap failed", operation);
    try {
        buffer.pixels.assign(static_cast<std::size_t>(pixels) * 4, 0);
    } catch (const std::bad_alloc&) {
        throw CLogicExceptionImpl("[CGraphRenderer::%s()] ::CreateCompatibleBitmap failed", operation);
    }
    buffer.view = {buffer.pixels.data(), m_bufferWidth, m_bufferHeight, std::ptrdiff_t{m_bufferWidth} * 4,
                   tqc::draw::PixelFormat::Bgrx32};
    auto canvas = std::make_unique<tqc::draw::CTQImageCanvas>();
    if (!canvas->attach(buffer.view)) {
        ReleaseBuffer(buffer);
        throw CLogicExceptionImpl("[CGraphRenderer::%s()] ::CreateCompatibleDC failed", operation);
    }
    canvas->setPixelGrid(tqc::draw::PixelGrid::Cells);
    canvas->setAntialias(false);
    buffer.canvas = std::move(canvas);
}

void CGraphRenderer::ReleaseBuffer(Buffer& buffer)
{
    buffer.canvas.reset();
    buffer.view = {};
    std::vector<std::uint8_t>().swap(buffer.pixels);
}

void CGraphRenderer::CreateBackBuffer(CTQCanvas* reference) { CreateBuffer(m_back, reference, "CreateBackBuffer"); }

void CGraphRenderer::CreateBackgroundBuffer(CTQCanvas* reference)
{
    CreateBuffer(m_background, reference, "CreateBackgroundBuffer");
    m_backgroundDirty = true;
}

void CGraphRenderer::ReleaseBackBuffer() { ReleaseBuffer(m_back); }
void CGraphRenderer::ReleaseBackgroundBuffer() { ReleaseBuffer(m_background); }

// ---- Render -------------------------------------------------------------------

void CGraphRenderer::Render(CTQCanvas* target, GraphSize size, std::int32_t orientation)
{
    m_fontScaleX = m_fontScaleY = 1.0;
    m_orientation = orientation;
    if (size.width != m_bufferWidth || size.height != m_bufferHeight) {
        ReleaseBackgroundBuffer();
        m_bufferWidth = size.width;
        m_bufferHeight = size.height;
    }
    if (size.width != m_destinationWidth || size.height != m_destinationHeight) {
        ReleaseBackBuffer();
        m_destinationWidth = size.width;
        m_destinationHeight = size.height;
    }
    m_sourceX = m_sourceY = 0;
    m_destinationX = m_destinationY = 0;
    DrawSequence(target);
}

void CGraphRenderer::Render(CTQCanvas* target, const GraphArea& source, const GraphArea& destination,
                            std::int32_t orientation)
{
    m_fontScaleX = double(destination.width) / double(source.width);
    m_fontScaleY = double(destination.height) / double(source.height);
    if (!std::isfinite(m_fontScaleX) || !std::isfinite(m_fontScaleY) || m_fontScaleX <= 0 || m_fontScaleY <= 0)
        return;  // nothing to show of an empty source or into an empty destination
    m_orientation = orientation;
    const double width = m_info.GetCanvasWidth(), height = m_info.GetCanvasHeight();
    const bool turned = orientation == 1 || orientation == 3;
    const std::int32_t bufferWidth = detail::TruncateToInt32((turned ? height : width) * m_fontScaleX);
    const std::int32_t bufferHeight = detail::TruncateToInt32((turned ? width : height) * m_fontScaleY);
    if (bufferWidth != m_bufferWidth || bufferHeight != m_bufferHeight) {
        ReleaseBackgroundBuffer();
        m_bufferWidth = bufferWidth;
        m_bufferHeight = bufferHeight;
    }
    m_sourceX = detail::TruncateToInt32(source.x * m_fontScaleX);
    m_sourceY = detail::TruncateToInt32(source.y * m_fontScaleY);
    if (destination.width != m_destinationWidth || destination.height != m_destinationHeight) {
        ReleaseBackBuffer();
        m_destinationWidth = destination.width;
        m_destinationHeight = destination.height;
    }
    m_destinationX = destination.x;
    m_destinationY = destination.y;
    DrawSequence(target);
}

void CGraphRenderer::DrawSequence(CTQCanvas* target)
{
    if (!target)
        throw CLogicExceptionImpl("[CGraphRenderer::CreateBackgroundBuffer()] gcCompatibleRef is NULL");
    if (m_bufferWidth <= 0 || m_bufferHeight <= 0 || m_destinationWidth <= 0 || m_destinationHeight <= 0)
        return;
    // The back buffer follows the buffer's size.
    if (m_back.canvas && (m_back.view.width != m_bufferWidth || m_back.view.height != m_bufferHeight))
        ReleaseBackBuffer();
    CTQCanvas* drawn = target;
    if (m_info.GetDoubleBuffering()) {
        if (!m_back.canvas)
            CreateBackBuffer(target);
        if (m_back.canvas)
            drawn = m_back.canvas.get();
    } else if (m_back.canvas) {
        ReleaseBackBuffer();
    }
    m_intoBackBuffer = drawn != target;
    if (!m_background.canvas)
        CreateBackgroundBuffer(target);
    if (m_backgroundDirty)
        DrawBackground();

    const std::int32_t offsetX = m_intoBackBuffer ? 0 : m_destinationX;
    const std::int32_t offsetY = m_intoBackBuffer ? 0 : m_destinationY;
    drawn->save();
    drawn->setPixelGrid(tqc::draw::PixelGrid::Cells);
    drawn->setAntialias(false);
    const std::optional<Rgba8> key = m_info.NeedsTransparency() ? std::optional<Rgba8>(kKey) : std::nullopt;
    drawn->blit(m_background.view,
                {m_sourceX, m_sourceY, m_sourceX + m_destinationWidth, m_sourceY + m_destinationHeight},
                {double(offsetX), double(offsetY), double(m_destinationWidth), double(m_destinationHeight)},
                tqc::draw::Filter::Nearest, key);
    if (m_plotArea.width >= 1 && m_plotArea.height >= 1) {
        const Rect clip = TransformRect(m_plotArea.x, m_plotArea.y, std::int64_t{m_plotArea.x} + m_plotArea.width,
                                        std::int64_t{m_plotArea.y} + m_plotArea.height);
        drawn->clipRect(RectOf(clip.left + offsetX, clip.top + offsetY, clip.right + offsetX, clip.bottom + offsetY));
        for (const CGraphPlot& plot : m_info.GetPlots())
            DrawPlot(*drawn, plot);
        DrawMarkers(*drawn);
    }
    drawn->restore();

    if (m_intoBackBuffer) {
        m_back.canvas->flush();
        target->save();
        target->setPixelGrid(tqc::draw::PixelGrid::Cells);
        target->blit(m_back.view, {0, 0, m_destinationWidth, m_destinationHeight},
                     {double(m_destinationX), double(m_destinationY), double(m_destinationWidth),
                      double(m_destinationHeight)});
        target->restore();
    }
}

// ---- Coordinates --------------------------------------------------------------

std::int32_t CGraphRenderer::Nearest(double value)
{
    const double rounded = std::trunc(value > 0 ? value + 0.5 : value - 0.5);
    if (!(rounded >= double(INT_MIN) && rounded <= double(INT_MAX)))
        return INT_MIN;
    return static_cast<std::int32_t>(rounded);
}

DevicePoint CGraphRenderer::TransformPoint(DevicePoint p, std::int32_t orientation, std::int32_t bufferWidth,
                                           std::int32_t bufferHeight)
{
    switch (orientation) {
    case 0:
        return p;
    case 1:
        return {bufferWidth - p.y - 1, p.x};
    case 2:
        return {bufferWidth - p.x - 1, p.y};
    case 3:
        return {p.y, bufferHeight - p.x - 1};
    default:
        return p;
    }
}

std::int32_t CGraphRenderer::TransformSide(std::int32_t orientation, std::int32_t direction)
{
    static constexpr std::int32_t kSides[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 1, 0, 3}, {3, 0, 1, 2}};
    if (direction < 0 || direction > 3 || orientation < 0 || orientation > 3)
        return 4;
    return kSides[orientation][direction];
}

DevicePoint CGraphRenderer::Transform(DevicePoint p) const
{
    return TransformPoint(p, m_orientation, m_bufferWidth, m_bufferHeight);
}

CGraphRenderer::Rect CGraphRenderer::TransformRect(std::int64_t left, std::int64_t top, std::int64_t right,
                                                   std::int64_t bottom) const
{
    if (m_orientation < 1 || m_orientation > 3)
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    // The pixels the rectangle covers, turned as its points are: the corner
    // pixels move, and the far edges lie one past them again. (Turning the
    // edges themselves would shift every turned rectangle a pixel off the
    // lines and points drawn with it.)
    const bool noWidth = right <= left, noHeight = bottom <= top;
    const DevicePoint a = Transform({left, top});
    const DevicePoint b = Transform({noWidth ? left : right - 1, noHeight ? top : bottom - 1});
    const bool turned = m_orientation != 2;
    const std::int64_t growX = (turned ? noHeight : noWidth) ? 0 : 1;
    const std::int64_t growY = (turned ? noWidth : noHeight) ? 0 : 1;
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + growX, std::max(a.y, b.y) + growY};
}

DevicePoint CGraphRenderer::DataToDevice(double x, double y) const
{
    DevicePoint p{Nearest((x - m_dataMinX) * m_scaleX + m_deviceOriginX),
                  Nearest((y - m_dataMinY) * m_scaleY + m_deviceOriginY)};
    p = Transform(p);
    if (!m_intoBackBuffer) {
        p.x += m_destinationX;
        p.y += m_destinationY;
    }
    return p;
}

void CGraphRenderer::ComputeTicks(const CGraphAxis& axis, std::int32_t origin, std::int32_t length,
                                  std::vector<double>& values, std::vector<std::int32_t>& positions)
{
    values.clear();
    positions.clear();
    const double minimum = axis.GetRangeMin(), maximum = axis.GetRangeMax(), step = axis.GetTickStep();
    const double range = maximum - minimum;
    const std::int32_t spacing = Nearest(length * step / range);
    const bool reversed = axis.IsReversed();
    if (spacing < 5) {
        // The two ends, in the order of their positions as every tick list
        // is: the overlap test of the labels walks them that way, and would
        // leave out the second of a reversed axis's pair.
        values = reversed ? std::vector<double>{maximum, minimum} : std::vector<double>{minimum, maximum};
        positions = {origin, origin + length};
        return;
    }
    const double first = std::ceil(minimum / step) * step;
    // Ticks are at least 5 pixels apart: no more than the span holds (a
    // range far from zero may not move a value by one step).
    const std::int64_t most = std::int64_t{length} / 5 + 2;
    for (std::int64_t i = 0; i <= most; ++i) {
        const double t = first + double(i) * step;
        if (!(t <= maximum))
            break;
        const double share = (t - minimum) * length / range;
        const std::int32_t position = Nearest(reversed ? origin + length - share : origin + share);
        if (reversed) {
            values.insert(values.begin(), t);
            positions.insert(positions.begin(), position);
        } else {
            values.push_back(t);
            positions.push_back(position);
        }
    }
}

// ---- Texts --------------------------------------------------------------------

tqc::draw::FontSpec CGraphRenderer::MakeFont(const FontValue& font, std::int32_t direction) const
{
    const LOGFONTA logFont = FontToLOGFONT(font);
    tqc::draw::LogFont value;
    value.height = detail::TruncateToInt32(logFont.lfHeight * m_fontScaleY);
    value.width = detail::TruncateToInt32(logFont.lfWidth * m_fontScaleX);
    value.escapement = logFont.lfEscapement;
    value.orientation = logFont.lfOrientation;
    if (direction == 1)
        value.escapement = value.orientation = -900;
    else if (direction == 3)
        value.escapement = value.orientation = 900;
    else if (direction == 0 || direction == 2)
        value.escapement = value.orientation = 0;
    value.weight = logFont.lfWeight;
    value.italic = logFont.lfItalic != 0;
    value.underline = logFont.lfUnderline != 0;
    value.strikeOut = logFont.lfStrikeOut != 0;
    value.face = logFont.lfFaceName;
    return tqc::draw::fontFromLogFont(value);
}

GraphSize CGraphRenderer::MeasureText(std::string_view text, const tqc::draw::FontSpec& font)
{
    return m_measurer->Measure(text, font);
}

void CGraphRenderer::DrawText(CTQCanvas& canvas, std::string_view text, const tqc::draw::FontSpec& font,
                              std::int32_t direction, const Rect& area, const RGBColor& color, bool clipped)
{
    if (text.empty())
        return;
    PointD anchor{double(area.left), double(area.top)};
    if (direction == 1)
        anchor = {double(area.right), double(area.top)};
    else if (direction == 3)
        anchor = {double(area.left), double(area.bottom)};
    if (clipped) {
        canvas.save();
        canvas.clipRect(RectOf(area.left, area.top, area.right, area.bottom));
    }
    canvas.drawText(text, font, ColorOf(color), anchor);
    if (clipped)
        canvas.restore();
}

// ---- Background ---------------------------------------------------------------

void CGraphRenderer::DrawBackground()
{
    CTQCanvas& canvas = *m_background.canvas;
    canvas.save();
    canvas.resetClip();
    canvas.setTransform({});
    canvas.setPixelGrid(tqc::draw::PixelGrid::Cells);
    canvas.setAntialias(false);

    const bool turned = m_orientation == 1 || m_orientation == 3;
    const std::int32_t w = turned ? m_bufferHeight : m_bufferWidth;
    const std::int32_t h = turned ? m_bufferWidth : m_bufferHeight;
    GraphLayout layout;
    layout.width = w;
    layout.height = h;

    // 1. The canvas.
    const FillStyle& canvasFill = m_info.GetCanvasFill();
    canvas.rectangle({0, 0, double(m_bufferWidth), double(m_bufferHeight)}, nullptr,
                     canvasFill.transparent ? kKey : ColorOf(canvasFill.color));

    // 2. What is shown.
    const CGraphAxis& xAxis = m_info.GetXAxis();
    const CGraphAxis& yAxis = m_info.GetYAxis();
    const std::size_t plotCount = m_info.GetNumPlots();
    const bool showLegend = m_info.GetLegendPosition() != LEGEND_NONE && plotCount > 0;
    const bool showXLabel = xAxis.GetLabelPosition() != LABEL_NONE && !xAxis.GetLabel().empty();
    const bool showYLabel = yAxis.GetLabelPosition() != LABEL_NONE && !yAxis.GetLabel().empty();
    const bool showXTicks = xAxis.GetTickStep() > 0 && xAxis.GetTickLabelsPosition() != LABEL_NONE && xAxis.GetFormatter();
    const bool showYTicks = yAxis.GetTickStep() > 0 && yAxis.GetTickLabelsPosition() != LABEL_NONE && yAxis.GetFormatter();
    std::int32_t L = 0, T = 0, R = 0, B = 0;
    if (showLegend || showXLabel || showYLabel || showXTicks || showYTicks)
        L = T = R = B = kGap;

    // 3. The legend.
    if (showLegend) {
        const tqc::draw::FontSpec font = MakeFont(m_info.GetLegendText().font, m_orientation);
        const LineStyle& border = m_info.GetLegendBorder();
        const std::int32_t bw = border.EffectiveWidth();
        const std::int32_t position = m_info.GetLegendPosition();
        const bool side = position == LEGEND_LEFT || position == LEGEND_RIGHT;
        const std::int32_t availableWidth = side ? (w - R - L) / 3 : w - R - L;
        const std::int32_t availableHeight = side ? h - B - T : (h - B - T) / 3;
        const std::int32_t c = MeasureText("Oj", font).height;
        const std::int32_t rowHeight = c + 3;
        const std::int32_t rows = rowHeight > 0 ? std::min<std::int64_t>((availableHeight - 2 * std::int64_t{bw} - 3) / rowHeight,
                                                                          std::int64_t(plotCount))
                                                : 0;
        if (rows > 0) {
            const auto label = [&](std::int32_t i) -> std::string {
                if (plotCount > std::size_t(rows) && i == rows - 1)
                    return "...";
                return m_info.GetPlots()[std::size_t(i)].GetLabel();
            };
            const std::int32_t legendHeight = bw + rowHeight * rows + 3;
            std::int32_t textWidth = 0;
            for (std::int32_t i = 0; i < rows; ++i)
                textWidth = std::max(textWidth, MeasureText(label(i), font).width);
            textWidth = std::min(textWidth, availableWidth - 35);
            const std::int32_t legendWidth = textWidth + 35;
            std::int32_t x = 0, y = 0;
            switch (position) {
            case LEGEND_LEFT:
                x = L;
                y = T + (h - legendHeight - B - T) / 2;
                L += legendWidth + kGap;
                break;
            case LEGEND_RIGHT:
                x = w - legendWidth - R;
                y = T + (h - legendHeight - B - T) / 2;
                R += legendWidth + kGap;
                break;
            case LEGEND_TOP:
                x = L + (w - legendWidth - R - L) / 2;
                y = T;
                T += legendHeight + kGap;
                break;
            default:
                x = L + (w - legendWidth - R - L) / 2;
                y = h - legendHeight - B;
                B += legendHeight + kGap;
                break;
            }
            layout.legend = true;
            layout.legendArea = {x, y, legendWidth, legendHeight};
            layout.legendTextHeight = c;
            if (border.penStyle != PEN_STYLE_NULL && bw > 0) {
                const tqc::draw::Pen pen = PenOf(border);
                const Rect r = TransformRect(x, y, std::int64_t{x} + legendWidth, std::int64_t{y} + legendHeight);
                canvas.rectangle(RectOf(r.left, r.top, r.right, r.bottom), &pen);
            }
            const RGBColor& textColor = m_info.GetLegendText().color;
            for (std::int32_t i = 0; i < rows; ++i) {
                const std::int64_t t = std::int64_t{y} + 3 + std::int64_t{i} * rowHeight;
                const tqc::draw::Pen pen = PenOf(m_info.GetPlots()[std::size_t(i)].GetLine());
                const DevicePoint a = Transform({x + 5, t + c / 2}), b = Transform({x + 25, t + c / 2});
                canvas.line({double(a.x), double(a.y)}, {double(b.x), double(b.y)}, pen);
                const std::string text = label(i);
                layout.legendLabels.push_back(text);
                DrawText(canvas, text, font, m_orientation,
                         TransformRect(x + 30, t, std::int64_t{x} + 30 + textWidth, t + c), textColor, true);
            }
        }
    }

    // 4. The X label's room.
    GraphSize xLabelSize;
    std::int32_t xLabelTop = 0;
    tqc::draw::FontSpec xLabelFont;
    if (showXLabel) {
        xLabelFont = MakeFont(xAxis.GetLabelText().font, m_orientation);
        xLabelSize = MeasureText(xAxis.GetLabel(), xLabelFont);
        if (xAxis.GetLabelPosition() == LABEL_BOTTOM_OR_LEFT) {
            xLabelTop = h - B - xLabelSize.height;
            B += xLabelSize.height + kGap;
        } else {
            xLabelTop = T;
            T += xLabelSize.height + kGap;
        }
    }

    // 5. The Y label's room: a label on the left reads upward, one on the right downward.
    GraphSize yLabelSize;
    std::int32_t yLabelLeft = 0;
    const std::int32_t yLabelDirection =
        TransformSide(m_orientation, yAxis.GetLabelPosition() == LABEL_BOTTOM_OR_LEFT ? 3 : 1);
    tqc::draw::FontSpec yLabelFont;
    if (showYLabel) {
        yLabelFont = MakeFont(yAxis.GetLabelText().font, yLabelDirection);
        yLabelSize = MeasureText(yAxis.GetLabel(), yLabelFont);
        if (yAxis.GetLabelPosition() == LABEL_BOTTOM_OR_LEFT) {
            yLabelLeft = L;
            L += yLabelSize.height + kGap;
        } else {
            yLabelLeft = w - R - yLabelSize.height;
            R += yLabelSize.height + kGap;
        }
    }

    // 6. Room for the tick labels.
    std::int32_t eL = 0, eT = 0, eR = 0, eB = 0;
    GraphSize xSample, ySample;
    std::int32_t xRowTop = 0, yEdge = 0;
    tqc::draw::FontSpec xTickFont, yTickFont;
    if (showXTicks) {
        xTickFont = MakeFont(xAxis.GetTickLabelText().font, m_orientation);
        xSample = MeasureText(xAxis.GetFormatter()->GetSampleText(), xTickFont);
        if (xAxis.GetTickLabelsPosition() == LABEL_BOTTOM_OR_LEFT) {
            xRowTop = h - xSample.height - B;
            eB = xSample.height + kGap;
        } else {
            xRowTop = T;
            eT = xSample.height + kGap;
        }
        eL = eR = xSample.width / 2;
    }
    if (showYTicks) {
        yTickFont = MakeFont(yAxis.GetTickLabelText().font, m_orientation);
        ySample = MeasureText(yAxis.GetFormatter()->GetSampleText(), yTickFont);
        if (yAxis.GetTickLabelsPosition() == LABEL_BOTTOM_OR_LEFT) {
            eL = std::max(eL, ySample.width + kGap);
            yEdge = L - kGap + eL;  // the labels' right edge
        } else {
            yEdge = w - ySample.width - R;  // the labels' left edge
            eR = std::max(eR, ySample.width + kGap);
        }
        eT += ySample.height / 2;
        eB += ySample.height / 2;
    }

    // 7. The plot area.
    L += eL;
    R += eR;
    m_plotArea = {L, T + eT, w - R - L, 0};
    m_plotArea.height = h - (B + eB) - m_plotArea.y;
    layout.left = L;
    layout.top = T;
    layout.right = R;
    layout.bottom = B;
    layout.plot = m_plotArea;
    const GraphArea& plot = m_plotArea;
    const bool plotShown = plot.width >= 1 && plot.height >= 1;

    // 8. Data to device.
    m_dataMinX = xAxis.GetRangeMin();
    m_scaleX = plot.width / (xAxis.GetRangeMax() - xAxis.GetRangeMin());
    m_deviceOriginX = plot.x;
    if (xAxis.IsReversed()) {
        m_scaleX = -m_scaleX;
        m_deviceOriginX = plot.x + plot.width;
    }
    m_dataMinY = yAxis.GetRangeMin();
    m_scaleY = plot.height / (yAxis.GetRangeMax() - yAxis.GetRangeMin());
    m_deviceOriginY = plot.y;
    if (yAxis.IsReversed()) {
        m_scaleY = -m_scaleY;
        m_deviceOriginY = plot.y + plot.height;
    }

    // 9. Ticks. A plot area narrower than a pixel shows none.
    if (plotShown && xAxis.GetTickStep() > 0)
        ComputeTicks(xAxis, plot.x, plot.width, layout.xTicks, layout.xTickPositions);
    if (plotShown && yAxis.GetTickStep() > 0)
        ComputeTicks(yAxis, plot.y, plot.height, layout.yTicks, layout.yTickPositions);

    // 10. The X label.
    if (showXLabel) {
        const std::int32_t m = std::min(plot.width, xLabelSize.width);
        const std::int64_t left = plot.x + (plot.width - m) / 2;
        const std::int64_t right = std::int64_t{plot.x} + plot.width - (plot.width - m) / 2;
        layout.xLabel = true;
        layout.xLabelArea = {std::int32_t(left), xLabelTop, std::int32_t(right - left), xLabelSize.height};
        DrawText(canvas, xAxis.GetLabel(), xLabelFont, m_orientation,
                 TransformRect(left, xLabelTop, right, std::int64_t{xLabelTop} + xLabelSize.height),
                 xAxis.GetLabelText().color, true);
    }

    // 11. The Y label, not clipped.
    if (showYLabel) {
        const std::int32_t m = std::min(plot.height, yLabelSize.width);
        const std::int64_t top = plot.y + (plot.height - m) / 2;
        const std::int64_t bottom = std::int64_t{plot.y} + plot.height - (plot.height - m) / 2;
        layout.yLabel = true;
        layout.yLabelArea = {yLabelLeft, std::int32_t(top), yLabelSize.height, std::int32_t(bottom - top)};
        DrawText(canvas, yAxis.GetLabel(), yLabelFont, yLabelDirection,
                 TransformRect(yLabelLeft, top, std::int64_t{yLabelLeft} + yLabelSize.height, bottom),
                 yAxis.GetLabelText().color, false);
    }

    // 12. X tick labels, skipping those that would come within 5 pixels of the last drawn.
    if (showXTicks) {
        std::int64_t lastRight = -kGap;
        for (std::size_t i = 0; i < layout.xTicks.size(); ++i) {
            const std::string text = xAxis.GetFormatter()->Format(layout.xTicks[i]);
            const GraphSize size = MeasureText(text, xTickFont);
            const std::int32_t width = std::min(size.width, xSample.width);
            const std::int64_t left = std::int64_t{layout.xTickPositions[i]} - width / 2;
            if (left <= lastRight + kGap)
                continue;
            layout.xTickLabels.push_back(text);
            layout.xTickLabelAreas.push_back({std::int32_t(left), xRowTop, width, size.height});
            DrawText(canvas, text, xTickFont, m_orientation,
                     TransformRect(left, xRowTop, left + width, std::int64_t{xRowTop} + size.height),
                     xAxis.GetTickLabelText().color, true);
            lastRight = left + width;
        }
    }

    // 13. Y tick labels, tested for overlap from the first tick on.
    if (showYTicks) {
        const bool onLeft = yAxis.GetTickLabelsPosition() == LABEL_BOTTOM_OR_LEFT;
        std::int64_t lastBottom = -kGap;
        for (std::size_t i = 0; i < layout.yTicks.size(); ++i) {
            const std::string text = yAxis.GetFormatter()->Format(layout.yTicks[i]);
            const GraphSize size = MeasureText(text, yTickFont);
            const std::int32_t width = std::min(size.width, ySample.width);
            const std::int64_t top = std::int64_t{layout.yTickPositions[i]} - size.height / 2;
            if (top <= lastBottom + kGap)
                continue;
            const std::int64_t left = onLeft ? std::int64_t{yEdge} - width : yEdge;
            layout.yTickLabels.push_back(text);
            layout.yTickLabelAreas.push_back({std::int32_t(left), std::int32_t(top), width, size.height});
            DrawText(canvas, text, yTickFont, m_orientation, TransformRect(left, top, left + width, top + size.height),
                     yAxis.GetTickLabelText().color, true);
            lastBottom = top + size.height;
        }
    }

    if (plotShown) {
        // 14. The plot area.
        const FillStyle& background = m_info.GetPlotBackground();
        const tqc::draw::Pen border = PenOf(m_info.GetPlotBorder());
        const Rect r = TransformRect(plot.x, plot.y, std::int64_t{plot.x} + plot.width,
                                     std::int64_t{plot.y} + plot.height);
        canvas.rectangle(RectOf(r.left, r.top, r.right, r.bottom), &border,
                         background.transparent ? kKey : ColorOf(background.color));

        // 15. The grid, but at the plot area's edges.
        const auto line = [&](const tqc::draw::Pen& pen, DevicePoint a, DevicePoint b) {
            a = Transform(a);
            b = Transform(b);
            canvas.line({double(a.x), double(a.y)}, {double(b.x), double(b.y)}, pen);
        };
        if (xAxis.GetTickStep() > 0) {
            const tqc::draw::Pen pen = PenOf(xAxis.GetTickLine());
            for (std::int32_t p : layout.xTickPositions)
                if (p != plot.x && p != plot.x + plot.width)
                    line(pen, {p, plot.y}, {p, std::int64_t{plot.y} + plot.height});
        }
        if (yAxis.GetTickStep() > 0) {
            const tqc::draw::Pen pen = PenOf(yAxis.GetTickLine());
            for (std::int32_t q : layout.yTickPositions)
                if (q != plot.y && q != plot.y + plot.height)
                    line(pen, {plot.x, q}, {std::int64_t{plot.x} + plot.width, q});
        }
    }

    // 16.
    canvas.restore();
    m_background.canvas->flush();
    m_layout = std::move(layout);
    m_backgroundDirty = false;
    ++m_backgroundDrawings;
}

// ---- Data ---------------------------------------------------------------------

void CGraphRenderer::AddPoint(DevicePoint p)
{
    if (!m_hasLast) {
        m_current.push_back(p);
        m_last = p;
        m_hasLast = true;
        return;
    }
    const bool sameRow = p.y == m_last.y, sameColumn = p.x == m_last.x;
    if (sameRow && sameColumn)
        return;  // a repeated device point
    if (sameRow) {
        if (m_runH) {
            m_runLow = std::min(m_runLow, p.x);
            m_runHigh = std::max(m_runHigh, p.x);
        } else {
            if (m_current.size() > 1 || m_runV) {
                m_runH = false;
                FlushRun();
            }
            m_runLow = std::min(m_last.x, p.x);
            m_runHigh = std::max(m_last.x, p.x);
        }
    } else if (sameColumn) {
        if (m_runV) {
            m_runLow = std::min(m_runLow, p.y);
            m_runHigh = std::max(m_runHigh, p.y);
        } else {
            if (m_current.size() > 1 || m_runH) {
                m_runV = false;
                FlushRun();
            }
            m_runLow = std::min(m_last.y, p.y);
            m_runHigh = std::max(m_last.y, p.y);
        }
    } else {
        if (m_runH || m_runV)
            FlushRun();
        m_current.push_back(p);
    }
    m_runH = sameRow;
    m_runV = sameColumn;
    m_last = p;
}

void CGraphRenderer::FlushRun()
{
    const bool run = m_runH || m_runV;
    if (m_runH) {
        m_current.clear();
        m_current.push_back({m_runLow, m_last.y});
        m_current.push_back({m_runHigh, m_last.y});
    } else if (m_runV) {
        m_current.clear();
        m_current.push_back({m_last.x, m_runLow});
        m_current.push_back({m_last.x, m_runHigh});
    }
    if (!m_current.empty()) {
        if (m_current.size() == 1)
            m_current.push_back(m_current.front());
        m_polylinePoints.insert(m_polylinePoints.end(), m_current.begin(), m_current.end());
        m_polylineCounts.push_back(m_current.size());
        m_current.clear();
    }
    if (run)
        m_current.push_back(m_last);
}

std::vector<std::vector<DevicePoint>> CGraphRenderer::PlotPolylines(const CGraphPlot& plot)
{
    m_polylinePoints.clear();
    m_polylineCounts.clear();
    for (const StrokePtr& stroke : plot.GetStrokes()) {
        if (!stroke->visible)
            continue;
        m_current.clear();
        m_hasLast = false;
        m_runH = m_runV = false;
        m_runLow = m_runHigh = 0;
        bool pending = false;
        DevicePoint pendingPoint;
        for (const GraphPoint& point : stroke->points) {
            if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
                // A sample that is not a number is not drawn: the line stops
                // at the point before it and starts again at the next.
                FlushRun();
                m_current.clear();
                m_hasLast = false;
                m_runH = m_runV = false;
                pending = false;
                continue;
            }
            const DevicePoint p = DataToDevice(point.x, point.y);
            if (m_info.InRange(point.x, point.y)) {
                if (pending) {
                    AddPoint(pendingPoint);
                    pending = false;
                }
                AddPoint(p);
            } else if (!pending && !m_current.empty()) {
                AddPoint(p);
                FlushRun();
                m_hasLast = false;
                pending = true;
                pendingPoint = p;
            } else {
                pending = true;
                pendingPoint = p;
            }
        }
        FlushRun();
    }
    std::vector<std::vector<DevicePoint>> polylines;
    std::size_t at = 0;
    for (std::size_t count : m_polylineCounts) {
        polylines.emplace_back(m_polylinePoints.begin() + std::ptrdiff_t(at),
                               m_polylinePoints.begin() + std::ptrdiff_t(at + count));
        at += count;
    }
    return polylines;
}

void CGraphRenderer::DrawPlot(CTQCanvas& canvas, const CGraphPlot& plot)
{
    PlotPolylines(plot);
    if (m_polylinePoints.empty())
        return;
    DrawPolylines(canvas, PenOf(plot.GetLine()));
}

void CGraphRenderer::DrawPolylines(CTQCanvas& canvas, const tqc::draw::Pen& pen)
{
    // One polyline goes on where the one before it ended (the run collapsing
    // starts each next one there): those are drawn as one, lighting the same
    // pixels with fewer calls. Points far off the plot area are cut away
    // first, so the canvas never meets coordinates it cannot step.
    const auto draw = [&] {
        if (m_drawn.size() >= 2)
            canvas.polyline(m_drawn, pen);
        m_drawn.clear();
    };
    m_drawn.clear();
    std::size_t at = 0;
    for (std::size_t count : m_polylineCounts) {
        const DevicePoint* points = m_polylinePoints.data() + at;
        at += count;
        bool near = true;
        for (std::size_t i = 0; i < count && near; ++i)
            near = Near(points[i]);
        if (near) {
            const PointD first{double(points[0].x), double(points[0].y)};
            if (!m_drawn.empty() && !(m_drawn.back() == first))
                draw();
            for (std::size_t i = m_drawn.empty() ? 0 : 1; i < count; ++i)
                m_drawn.push_back({double(points[i].x), double(points[i].y)});
            continue;
        }
        draw();
        for (std::size_t i = 1; i < count; ++i) {
            PointD a{double(points[i - 1].x), double(points[i - 1].y)};
            PointD b{double(points[i].x), double(points[i].y)};
            if (!ClipFar(a, b))
                continue;
            if (!m_drawn.empty() && !(m_drawn.back() == a))
                draw();
            if (m_drawn.empty())
                m_drawn.push_back(a);
            m_drawn.push_back(b);
        }
        draw();
    }
    draw();
}

void CGraphRenderer::DrawMarkers(CTQCanvas& canvas)
{
    const CGraphAxis& xAxis = m_info.GetXAxis();
    const CGraphAxis& yAxis = m_info.GetYAxis();
    const auto line = [&](const LineStyle& style, DevicePoint a, DevicePoint b) {
        m_polylinePoints = {a, b};
        m_polylineCounts = {2};
        DrawPolylines(canvas, PenOf(style));
    };
    if (xAxis.GetMarkerVisible() && xAxis.InRange(xAxis.GetMarkerPosition()))
        line(xAxis.GetMarkerLine(), DataToDevice(xAxis.GetMarkerPosition(), yAxis.GetRangeMin()),
             DataToDevice(xAxis.GetMarkerPosition(), yAxis.GetRangeMax()));
    if (yAxis.GetMarkerVisible() && yAxis.InRange(yAxis.GetMarkerPosition()))
        line(yAxis.GetMarkerLine(), DataToDevice(xAxis.GetRangeMin(), yAxis.GetMarkerPosition()),
             DataToDevice(xAxis.GetRangeMax(), yAxis.GetMarkerPosition()));
}

}  // namespace Qev
