#pragma once
// The graph model: what a graph looks like (canvas, legend, plot area, two
// axes) and the data it shows (one plot per series, each holding strokes of
// points), with the autoscale rules and the formatter of tick-label texts.
// The graph blocks' parameters write into it, their kinds append points to
// it, and the renderer reads it; it draws nothing and knows no kernel.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/graphics/colors.h"
#include "common/graphics/fonts.h"

namespace Qev {

// Pen style codes of a line: the window system's pen styles.
enum : std::int32_t {
    PEN_STYLE_SOLID = 0,
    PEN_STYLE_DASH = 1,
    PEN_STYLE_DOT = 2,
    PEN_STYLE_DASHDOT = 3,
    PEN_STYLE_DASHDOTDOT = 4,
    PEN_STYLE_NULL = 5,
};

// Axis codes: bit 0 set for the Y axis, bit 1 set for an axis whose values
// grow against the device direction.
enum : std::int32_t {
    AXIS_X_LEFT_TO_RIGHT = 0,
    AXIS_Y_TOP_DOWN = 1,
    AXIS_X_RIGHT_TO_LEFT = 2,
    AXIS_Y_BOTTOM_UP = 3,
};

// Axis range modes.
enum : std::int32_t {
    RANGE_FIXED = 0,
    RANGE_AUTOSCALE = 1,
    RANGE_AUTOSCALE_INC = 2,
};

// Positions of the legend, and of labels and tick labels around the plot area.
enum : std::int32_t {
    LEGEND_NONE = 0,
    LEGEND_LEFT = 1,
    LEGEND_RIGHT = 2,
    LEGEND_TOP = 3,
    LEGEND_BOTTOM = 4,
};
enum : std::int32_t {
    LABEL_NONE = 0,
    LABEL_TOP_OR_RIGHT = 1,  // X axis: top; Y axis: right
    LABEL_BOTTOM_OR_LEFT = 2,  // X axis: bottom; Y axis: left
};

struct LineStyle {
    std::int32_t width = 1;  // logical units
    RGBColor color{255.0, 255.0, 255.0};
    std::int32_t penStyle = PEN_STYLE_SOLID;

    // 0 for the null pen, else the width.
    std::int32_t EffectiveWidth() const { return penStyle == PEN_STYLE_NULL ? 0 : width; }
};

struct FillStyle {
    RGBColor color{};
    bool transparent = false;
};

struct TextStyle {
    FontValue font;  // height -12, "Times New Roman"
    RGBColor color{1.0, 1.0, 1.0};
};

struct GraphPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

// An ordered list of points. Strokes that are not visible are not drawn but
// still count for autoscale.
struct plot_stroke {
    std::deque<GraphPoint> points;
    bool visible = true;
};
using StrokePtr = std::shared_ptr<plot_stroke>;

// Turns axis values into tick-label texts.
class IValueFormatter {
public:
    virtual ~IValueFormatter() = default;
    // A text as wide as the widest label this formatter makes: the room reserved.
    virtual std::string GetSampleText() const = 0;
    virtual std::string Format(double value) const = 0;
};

// "%g" labels, room of "-000000,0".
class CDefaultValueFormatter final : public IValueFormatter {
public:
    std::string GetSampleText() const override;
    std::string Format(double value) const override;
};

class CGraphInfo;

// One series.
class CGraphPlot {
public:
    virtual ~CGraphPlot() = default;

    const std::string& GetLabel() const { return m_label; }
    void SetLabel(std::string label) { m_label = std::move(label); }
    const LineStyle& GetLine() const { return m_line; }
    void SetLine(const LineStyle& line) { m_line = line; }
    bool GetNoAutoscale() const { return m_noAutoscale; }
    void SetNoAutoscale(bool excluded) { m_noAutoscale = excluded; }

    const std::vector<StrokePtr>& GetStrokes() const { return m_strokes; }
    std::vector<StrokePtr>& GetStrokes() { return m_strokes; }
    std::size_t GetNumStrokes() const { return m_strokes.size(); }
    plot_stroke& GetStroke(std::size_t index) { return *m_strokes.at(index); }
    // Resizes the stroke list; new strokes are empty and visible.
    void SetNumStrokes(int count);
    StrokePtr AddStroke(bool visible);
    void ClearStrokes() { m_strokes.clear(); }

    // The lowest and highest x (axis codes 0 and 2) or y (codes 1 and 3) of
    // every finite point of every stroke, visible or not; false, with the
    // outputs untouched, when there is none.
    bool GetDataRange(std::int32_t axisCode, double& lowest, double& highest) const;

private:
    std::string m_label;
    LineStyle m_line;
    std::vector<StrokePtr> m_strokes;
    bool m_noAutoscale = false;
};

class CGraphAxis {
public:
    explicit CGraphAxis(std::int32_t code);
    virtual ~CGraphAxis() = default;

    std::int32_t GetCode() const { return m_code; }
    void SetCode(std::int32_t code) { m_code = code; }
    bool IsReversed() const { return (m_code & 2) != 0; }
    bool IsYAxis() const { return (m_code & 1) != 0; }

    double GetRangeMin() const { return m_min; }
    double GetRangeMax() const { return m_max; }
    void SetRange(double minimum, double maximum)
    {
        m_min = minimum;
        m_max = maximum;
    }
    // Bounds included.
    bool InRange(double value) const { return value >= m_min && value <= m_max; }
    std::int32_t GetRangeMode() const { return m_rangeMode; }
    void SetRangeMode(std::int32_t mode) { m_rangeMode = mode; }

    double GetTickStep() const { return m_tickStep; }
    void SetTickStep(double step) { m_tickStep = step; }
    const LineStyle& GetTickLine() const { return m_tickLine; }
    void SetTickLine(const LineStyle& line) { m_tickLine = line; }
    std::int32_t GetTickLabelsPosition() const { return m_tickLabelsPosition; }
    void SetTickLabelsPosition(std::int32_t position) { m_tickLabelsPosition = position; }
    const TextStyle& GetTickLabelText() const { return m_tickLabelText; }
    void SetTickLabelText(const TextStyle& style) { m_tickLabelText = style; }
    const std::shared_ptr<IValueFormatter>& GetFormatter() const { return m_formatter; }
    void SetFormatter(std::shared_ptr<IValueFormatter> formatter) { m_formatter = std::move(formatter); }

    std::int32_t GetLabelPosition() const { return m_labelPosition; }
    void SetLabelPosition(std::int32_t position) { m_labelPosition = position; }
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(std::string label) { m_label = std::move(label); }
    const TextStyle& GetLabelText() const { return m_labelText; }
    void SetLabelText(const TextStyle& style) { m_labelText = style; }

    bool GetMarkerVisible() const { return m_markerVisible; }
    void SetMarkerVisible(bool visible) { m_markerVisible = visible; }
    double GetMarkerPosition() const { return m_markerPosition; }
    void SetMarkerPosition(double position) { m_markerPosition = position; }
    const LineStyle& GetMarkerLine() const { return m_markerLine; }
    void SetMarkerLine(const LineStyle& line) { m_markerLine = line; }

    // Fits the range to the data of the plots that autoscale; true when a
    // bound moved. A range of no width (one value, constant data) is left.
    bool Autoscale(const CGraphInfo& info);

private:
    std::int32_t m_code;
    double m_min = 0.0;
    double m_max = 1.0;
    std::int32_t m_rangeMode = RANGE_AUTOSCALE_INC;
    double m_tickStep = 0.1;
    LineStyle m_tickLine;
    std::int32_t m_tickLabelsPosition = LABEL_BOTTOM_OR_LEFT;
    TextStyle m_tickLabelText;
    std::shared_ptr<IValueFormatter> m_formatter;
    std::int32_t m_labelPosition = LABEL_BOTTOM_OR_LEFT;
    std::string m_label;
    TextStyle m_labelText;
    bool m_markerVisible = false;
    double m_markerPosition = 0.0;
    LineStyle m_markerLine;
};

class CGraphInfo {
public:
    static constexpr std::int32_t kDefaultCanvasWidth = 352;
    static constexpr std::int32_t kDefaultCanvasHeight = 288;
    // The colours that new plots take, in turn.
    static const RGBColor kPlotColors[14];

    CGraphInfo();
    virtual ~CGraphInfo() = default;

    bool GetDoubleBuffering() const { return m_doubleBuffering; }
    void SetDoubleBuffering(bool on) { m_doubleBuffering = on; }
    std::int32_t GetCanvasWidth() const { return m_canvasWidth; }
    std::int32_t GetCanvasHeight() const { return m_canvasHeight; }
    void SetCanvasSize(std::int32_t width, std::int32_t height)
    {
        m_canvasWidth = width;
        m_canvasHeight = height;
    }
    const FillStyle& GetCanvasFill() const { return m_canvasFill; }
    void SetCanvasFill(const FillStyle& fill) { m_canvasFill = fill; }
    std::int32_t GetLegendPosition() const { return m_legendPosition; }
    void SetLegendPosition(std::int32_t position) { m_legendPosition = position; }
    const TextStyle& GetLegendText() const { return m_legendText; }
    void SetLegendText(const TextStyle& style) { m_legendText = style; }
    const LineStyle& GetLegendBorder() const { return m_legendBorder; }
    void SetLegendBorder(const LineStyle& line) { m_legendBorder = line; }
    const FillStyle& GetPlotBackground() const { return m_plotBackground; }
    void SetPlotBackground(const FillStyle& fill) { m_plotBackground = fill; }
    const LineStyle& GetPlotBorder() const { return m_plotBorder; }
    void SetPlotBorder(const LineStyle& line) { m_plotBorder = line; }

    CGraphAxis& GetXAxis() { return m_xAxis; }
    const CGraphAxis& GetXAxis() const { return m_xAxis; }
    CGraphAxis& GetYAxis() { return m_yAxis; }
    const CGraphAxis& GetYAxis() const { return m_yAxis; }

    std::vector<CGraphPlot>& GetPlots() { return m_plots; }
    const std::vector<CGraphPlot>& GetPlots() const { return m_plots; }
    std::size_t GetNumPlots() const { return m_plots.size(); }
    CGraphPlot& GetPlot(std::size_t index) { return m_plots.at(index); }
    // Resizes the plot list; a plot appended at index i is labelled "Plot
    // <i + 1>" and takes colour i mod 14 of the table.
    void SetNumPlots(int count);
    // Every stroke of every plot goes; the plots stay.
    void ClearData();

    // X, then Y, unless X moved; true when a range changed.
    bool Autoscale();
    bool InRange(double x, double y) const { return m_xAxis.InRange(x) && m_yAxis.InRange(y); }
    bool NeedsTransparency() const { return m_canvasFill.transparent || m_plotBackground.transparent; }

private:
    bool m_doubleBuffering = false;
    std::int32_t m_canvasWidth = kDefaultCanvasWidth;
    std::int32_t m_canvasHeight = kDefaultCanvasHeight;
    FillStyle m_canvasFill;
    std::int32_t m_legendPosition = LEGEND_RIGHT;
    TextStyle m_legendText;
    LineStyle m_legendBorder;
    FillStyle m_plotBackground;
    LineStyle m_plotBorder;
    CGraphAxis m_xAxis{AXIS_X_LEFT_TO_RIGHT};
    CGraphAxis m_yAxis{AXIS_Y_BOTTOM_UP};
    std::vector<CGraphPlot> m_plots;
};

}  // namespace Qev
