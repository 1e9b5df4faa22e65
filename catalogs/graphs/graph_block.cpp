#include "catalogs/graphs/graph_block.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Qev {

namespace {

constexpr const char* kReset = "reset";
constexpr const char* kLegendPosition = "legend_pos";
constexpr const char* kRangeNotFinite = "a range bound must be a finite number";

// The pen code of each line-style combo item, in item order.
constexpr std::int32_t kPenCodes[] = {PEN_STYLE_NULL,    PEN_STYLE_SOLID,   PEN_STYLE_DASH,
                                      PEN_STYLE_DOT,     PEN_STYLE_DASHDOT, PEN_STYLE_DASHDOTDOT};

// A description with the display name in place of its "%s".
std::string Described(const char* format, const std::string& name)
{
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

constexpr const char* kLineStyleDescription =
    "Control how the %s line will be painted:\n - Null: the line will not be painted\n - Solid: the line is solid\n"
    " - Dash: the line is dashed\n - Dot: the line is dotted\n - DashDot: the line has alternating dashes and "
    "dots\n - DashDotDot: the line has alternating dashes and double dots\nNOTE: if the line thickness is > 1 then "
    "the line will be solid (this is due to a Win32 GDI limitation)";
constexpr const char* kLineThicknessDescription =
    "Specifies the width of the %s line, in logical units.\nNOTE: if the line thickness is > 1 then the line will "
    "be solid (this is due to a Win32 GDI limitation)";

// Whether the id is one of an axis's parameters ("x_axis" or "y_axis").
bool IsAxisParameter(const std::string& prefix, const std::string& id)
{
    if (!id.starts_with(prefix + "_"))
        return false;
    for (const char* suffix : {"_range_min", "_range_max", "_range_mode", "_orientation", "_label", "_label_pos",
                               "_label_font", "_label_font_color", "_tick_step", "_tick_labels_pos",
                               "_tick_labels_font", "_tick_labels_font_color", "_tick_line_line_style",
                               "_tick_line_line_color", "_tick_line_line_thickness"})
        if (id == prefix + suffix)
            return true;
    return false;
}

std::string PlotName(std::size_t index) { return "Plot " + std::to_string(index + 1); }
std::string PlotPrefix(std::size_t index) { return "plot_" + std::to_string(index + 1); }

}  // namespace

// ---- Value conversions ----------------------------------------------------------

RGBColor ColorValueOf(const IRGBColor& color)
{
    const RGB_COLOR_VALUE* value = color.GetValue();
    return {value->red, value->green, value->blue};
}

void SetColorValue(IRGBColor& color, const RGBColor& value)
{
    const RGB_COLOR_VALUE converted{value.red, value.green, value.blue};
    color.SetValue(&converted);
}

FontValue FontValueOf(const IFont& font)
{
    const FONT_VALUE* value = font.GetValue();
    FontValue converted;
    converted.height = value->height;
    converted.width = value->width;
    converted.escapement = value->escapement;
    converted.orientation = value->orientation;
    converted.weight = value->weight;
    converted.italic = value->italic;
    converted.underline = value->underline;
    converted.strikeOut = value->strikeout;
    std::snprintf(converted.faceName, sizeof converted.faceName, "%s", value->faceName);
    return converted;
}

void SetFontValue(IFont& font, const FontValue& value)
{
    FONT_VALUE converted{};
    converted.height = value.height;
    converted.width = value.width;
    converted.escapement = value.escapement;
    converted.orientation = value.orientation;
    converted.weight = value.weight;
    converted.italic = value.italic;
    converted.underline = value.underline;
    converted.strikeout = value.strikeOut;
    std::snprintf(converted.faceName, sizeof converted.faceName, "%s", value.faceName);
    font.SetValue(&converted);
}

// ---- Construction -----------------------------------------------------------------

CBaseGraphBlock::CBaseGraphBlock(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context), m_graph_info(std::make_unique<CGraphInfo>())
{
}

CBaseGraphBlock::~CBaseGraphBlock()
{
    ReleaseReferences();
    m_renderer.reset();
}

std::int32_t CBaseGraphBlock::PenCodeOfLineStyleIndex(std::int32_t index)
{
    return index >= 0 && index < std::int32_t(std::size(kPenCodes)) ? kPenCodes[index] : PEN_STYLE_NULL;
}

std::int32_t CBaseGraphBlock::LineStyleIndexOfPenCode(std::int32_t code)
{
    for (std::int32_t i = 0; i < std::int32_t(std::size(kPenCodes)); ++i)
        if (kPenCodes[i] == code)
            return i;
    return 0;
}

bool CBaseGraphBlock::IsInitialized() const
{
    const IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    return scheduling && scheduling->GetRunState() != 0;
}

bool CBaseGraphBlock::ResetIfInitialized()
{
    if (!IsInitialized())
        return false;
    const std::lock_guard lock(m_mutex);
    Reset();
    return true;
}

void CBaseGraphBlock::InvalidateRenderer()
{
    if (m_renderer)
        m_renderer->Invalidate();
}

// ---- Families -------------------------------------------------------------------

void CBaseGraphBlock::RegisterFillParameters(const std::string& prefix, const std::string& name)
{
    RegisterParameter(pin_info(prefix + "_fill_color")
                          .name(name + " Fill Color")
                          .description(Described("Determine the color used to fill the %s", name))
                          .rgbcolor_type());
    if (m_has_transparent_fill_option)
        RegisterParameter(pin_info(prefix + "_fill_transparent")
                              .name(name + " Transparent Fill")
                              .description(Described("Determine if the color used to fill the %s will be transparent "
                                                     "(no fill) or not (fill color is used)",
                                                     name))
                              .bool_type());
}

void CBaseGraphBlock::RegisterFontParameters(const std::string& prefix, const std::string& name)
{
    RegisterParameter(pin_info(prefix + "_font")
                          .name(name + " Font")
                          .description(Described("Specify the font used to draw the %s", name))
                          .font_type());
    RegisterParameter(pin_info(prefix + "_font_color")
                          .name(name + " Font Color")
                          .description(Described("Determine the color used to draw the %s font", name))
                          .rgbcolor_type());
}

void CBaseGraphBlock::RegisterLineParameters(const std::string& prefix, const std::string& name)
{
    pin_info style(prefix + "_line_style");
    style.name(name + " Line Style")
        .description(Described(kLineStyleDescription, name))
        .combo({"Null", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"}, true, true);
    RegisterParameter(style);
    RegisterParameter(pin_info(prefix + "_line_color")
                          .name(name + " Line Color")
                          .description(Described("Determine the color used to paint the %s line", name))
                          .rgbcolor_type());
    pin_info thickness(prefix + "_line_thickness");
    thickness.name(name + " Line Thickness")
        .description(Described(kLineThicknessDescription, name))
        .int_domain(true)
        .lower_bound(1, true);
    RegisterParameter(thickness);
}

void CBaseGraphBlock::SetFillParameters(const std::string& prefix, const FillStyle& fill)
{
    SetColorValue(*GetParameterDatatype<IRGBColor>((prefix + "_fill_color").c_str()), fill.color);
    if (m_has_transparent_fill_option)
        GetParameterDatatype<IBool>((prefix + "_fill_transparent").c_str())->SetValue(fill.transparent);
}

void CBaseGraphBlock::SetFontParameters(const std::string& prefix, const TextStyle& text)
{
    SetFontValue(*GetParameterDatatype<IFont>((prefix + "_font").c_str()), text.font);
    SetColorValue(*GetParameterDatatype<IRGBColor>((prefix + "_font_color").c_str()), text.color);
}

void CBaseGraphBlock::SetLineParameters(const std::string& prefix, const LineStyle& line)
{
    GetParameterDatatype<IInt>((prefix + "_line_style").c_str())->SetValue(LineStyleIndexOfPenCode(line.penStyle));
    SetColorValue(*GetParameterDatatype<IRGBColor>((prefix + "_line_color").c_str()), line.color);
    GetParameterDatatype<IInt>((prefix + "_line_thickness").c_str())->SetValue(line.width);
}

FillStyle CBaseGraphBlock::GetFillParameters(const std::string& prefix) const
{
    FillStyle fill;
    fill.color = ColorValueOf(*GetParameterDatatype<IRGBColor>((prefix + "_fill_color").c_str()));
    if (m_has_transparent_fill_option)
        fill.transparent = GetParameterDatatype<IBool>((prefix + "_fill_transparent").c_str())->GetValue();
    return fill;
}

TextStyle CBaseGraphBlock::GetFontParameters(const std::string& prefix) const
{
    TextStyle text;
    text.font = FontValueOf(*GetParameterDatatype<IFont>((prefix + "_font").c_str()));
    text.color = ColorValueOf(*GetParameterDatatype<IRGBColor>((prefix + "_font_color").c_str()));
    return text;
}

LineStyle CBaseGraphBlock::GetLineParameters(const std::string& prefix) const
{
    LineStyle line;
    line.penStyle = PenCodeOfLineStyleIndex(GetParameterDatatype<IInt>((prefix + "_line_style").c_str())->GetValue());
    line.color = ColorValueOf(*GetParameterDatatype<IRGBColor>((prefix + "_line_color").c_str()));
    line.width = GetParameterDatatype<IInt>((prefix + "_line_thickness").c_str())->GetValue();
    return line;
}

bool CBaseGraphBlock::IsFillParameter(const std::string& prefix, const std::string& id)
{
    return id == prefix + "_fill_color" || id == prefix + "_fill_transparent";
}

bool CBaseGraphBlock::IsFontParameter(const std::string& prefix, const std::string& id)
{
    return id == prefix + "_font" || id == prefix + "_font_color";
}

bool CBaseGraphBlock::IsLineParameter(const std::string& prefix, const std::string& id)
{
    return id == prefix + "_line_style" || id == prefix + "_line_color" || id == prefix + "_line_thickness";
}

void CBaseGraphBlock::RemoveFillParameters(const std::string& prefix)
{
    RemoveParameter((prefix + "_fill_color").c_str());
    if (m_has_transparent_fill_option)
        RemoveParameter((prefix + "_fill_transparent").c_str());
}

void CBaseGraphBlock::RemoveFontParameters(const std::string& prefix)
{
    for (const char* suffix : {"_font", "_font_color"})
        RemoveParameter((prefix + suffix).c_str());
}

void CBaseGraphBlock::RemoveLineParameters(const std::string& prefix)
{
    for (const char* suffix : {"_line_style", "_line_color", "_line_thickness"})
        RemoveParameter((prefix + suffix).c_str());
}

// ---- Per-plot parameters --------------------------------------------------------

void CBaseGraphBlock::AddPlotParameters(std::size_t index)
{
    const std::string prefix = PlotPrefix(index), name = PlotName(index);
    const CGraphPlot& plot = m_graph_info->GetPlot(index);
    RegisterStringParameter(pin_info(prefix + "_label").name(name + " Label").description(name + " label"),
                            plot.GetLabel().c_str());
    RegisterLineParameters(prefix, name);
    SetLineParameters(prefix, plot.GetLine());
    RegisterBoolParameter(pin_info(prefix + "_no_autoscale")
                              .name(name + " No Autoscale")
                              .description("Determine if " + name + " is excluded from autoscale or not"),
                          plot.GetNoAutoscale());
}

void CBaseGraphBlock::RemovePlotParameters(std::size_t index)
{
    const std::string prefix = PlotPrefix(index);
    RemoveParameter((prefix + "_label").c_str());
    RemoveLineParameters(prefix);
    RemoveParameter((prefix + "_no_autoscale").c_str());
}

void CBaseGraphBlock::CheckPlotParameters(std::size_t index) const
{
    const std::string prefix = PlotPrefix(index);
    GetParameterDatatype<IString>((prefix + "_label").c_str());
    GetLineParameters(prefix);
    GetParameterDatatype<IBool>((prefix + "_no_autoscale").c_str());
}

void CBaseGraphBlock::ReadPlotParameters(std::size_t index)
{
    const std::string prefix = PlotPrefix(index);
    CGraphPlot& plot = m_graph_info->GetPlot(index);
    plot.SetLabel(GetParameterDatatype<IString>((prefix + "_label").c_str())->GetValue());
    plot.SetLine(GetLineParameters(prefix));
    plot.SetNoAutoscale(GetParameterDatatype<IBool>((prefix + "_no_autoscale").c_str())->GetValue());
}

CBaseGraphBlock::PlotParameter CBaseGraphBlock::ApplyPlotParameter(std::size_t index, const std::string& id)
{
    const std::string prefix = PlotPrefix(index);
    CGraphPlot& plot = m_graph_info->GetPlot(index);
    PlotParameter kind = PlotParameter::None;
    if (id == prefix + "_label") {
        plot.SetLabel(GetParameterDatatype<IString>(id.c_str())->GetValue());
        kind = PlotParameter::Label;
    } else if (IsLineParameter(prefix, id)) {
        plot.SetLine(GetLineParameters(prefix));
        kind = PlotParameter::Line;
    } else if (id == prefix + "_no_autoscale") {
        plot.SetNoAutoscale(GetParameterDatatype<IBool>(id.c_str())->GetValue());
        return PlotParameter::NoAutoscale;
    }
    if (kind != PlotParameter::None && m_graph_info->GetLegendPosition() != LEGEND_NONE)
        InvalidateRenderer();
    return kind;
}

bool CBaseGraphBlock::ApplyPlotParameters(std::int32_t count, const std::string& id)
{
    const std::size_t plots = std::min(m_graph_info->GetNumPlots(), std::size_t(std::max(count, 0)));
    for (std::size_t i = 0; i < plots; ++i)
        if (ApplyPlotParameter(i, id) != PlotParameter::None)
            return true;
    return false;
}

// ---- Signature ------------------------------------------------------------------

void CBaseGraphBlock::RegisterAxisParameters(char axis, CGraphAxis& model, AxisReferences& references,
                                             bool withRange)
{
    const std::string prefix = std::string(1, axis) + "_axis";
    const std::string upper(1, char(std::toupper(axis)));
    const auto id = [&](const char* suffix) { return prefix + suffix; };
    const auto name = [&](const char* suffix) { return upper + " Axis" + suffix; };
    const bool isY = axis == 'y';
    if (withRange) {
        references.rangeMin.reset(RegisterDoubleParameter(
            pin_info(id("_range_min")).name(name(" Range Min")).description("The minimum value for the " +
                                                                           std::string(1, axis) + " axis"),
            model.GetRangeMin()));
        references.rangeMax.reset(RegisterDoubleParameter(
            pin_info(id("_range_max")).name(name(" Range Max")).description("The maximum value for the " +
                                                                           std::string(1, axis) + " axis"),
            model.GetRangeMax()));
        pin_info mode(id("_range_mode"));
        mode.name(name(" Range Mode"))
            .description("Controls the " + std::string(1, axis) + " axis autoscale behaviour")
            .combo({"Fixed", "AutoScale", "AutoScaleInc"}, true, true);
        references.rangeMode.reset(RegisterIntParameter(mode, model.GetRangeMode()));
    }
    pin_info orientation(id("_orientation"));
    orientation.name(name(" Orientation"))
        .description("Determine the the " + std::string(1, axis) + " axis orientation")
        .combo(isY ? std::vector<std::string>{"TopDown", "BottomUp"} : std::vector<std::string>{"LeftToRight",
                                                                                                "RightToLeft"},
               true, true);
    const std::int32_t reversedValue = isY ? model.GetCode() != AXIS_Y_TOP_DOWN : model.GetCode() != AXIS_X_LEFT_TO_RIGHT;
    references.orientation.reset(RegisterIntParameter(orientation, reversedValue));
    references.label.reset(RegisterStringParameter(
        pin_info(id("_label"))
            .name(name(" Label"))
            .description("The label drawn near the " + upper + " Axis, leave blank for no label"),
        model.GetLabel().c_str()));
    const std::vector<std::string> positions =
        isY ? std::vector<std::string>{"No Label", "Right", "Left"} : std::vector<std::string>{"No Label", "Top", "Bottom"};
    pin_info labelPosition(id("_label_pos"));
    labelPosition.name(name(" Label Position"))
        .description("Set the " + std::string(1, axis) + " axis label position around the plot area")
        .combo(positions, true, true);
    references.labelPosition.reset(RegisterIntParameter(labelPosition, model.GetLabelPosition()));
    RegisterFontParameters(id("_label"), name(" Label"));
    SetFontParameters(id("_label"), model.GetLabelText());
    references.tickStep.reset(RegisterDoubleParameter(
        pin_info(id("_tick_step")).name(name(" Tick Step")).description("The step for the " + std::string(1, axis) +
                                                                       " axis tick marks"),
        model.GetTickStep()));
    pin_info tickLabels(id("_tick_labels_pos"));
    tickLabels.name(name(" Tick Labels Position"))
        .description("Set the " + std::string(1, axis) + " axis tick labels position around the plot area")
        .combo(positions, true, true);
    references.tickLabelsPosition.reset(RegisterIntParameter(tickLabels, model.GetTickLabelsPosition()));
    RegisterFontParameters(id("_tick_labels"), name(" Tick Labels"));
    SetFontParameters(id("_tick_labels"), model.GetTickLabelText());
    RegisterLineParameters(id("_tick_line"), name(" Tick Line"));
    SetLineParameters(id("_tick_line"), model.GetTickLine());
}

void CBaseGraphBlock::InitSignature()
{
    RegisterParameter(pin_info(kReset)
                          .name("Reset")
                          .description("Reset graph, clearing plot data and setting axes to the initial state")
                          .trigger_type());
    RegisterFillParameters("canvas", "Canvas");
    SetFillParameters("canvas", m_graph_info->GetCanvasFill());
    RegisterFillParameters("plot_bgnd", "Plot Background");
    SetFillParameters("plot_bgnd", m_graph_info->GetPlotBackground());
    RegisterLineParameters("plot_border", "Plot Border");
    SetLineParameters("plot_border", m_graph_info->GetPlotBorder());
    pin_info legend(kLegendPosition);
    legend.name("Legend Position")
        .description("Set the legend position around the plot area")
        .combo({"No Legend", "Left", "Right", "Top", "Bottom"}, true, true);
    m_legend_pos.reset(RegisterIntParameter(legend, m_graph_info->GetLegendPosition()));
    RegisterLineParameters("legend_border", "Legend Border");
    SetLineParameters("legend_border", m_graph_info->GetLegendBorder());
    RegisterFontParameters("legend_labels", "Legend Labels");
    SetFontParameters("legend_labels", m_graph_info->GetLegendText());
    RegisterAxisParameters('x', m_graph_info->GetXAxis(), m_x, m_has_x_axis_range);
    RegisterAxisParameters('y', m_graph_info->GetYAxis(), m_y, true);
}

void CBaseGraphBlock::CheckAxisParameters(char axis, CGraphAxis& model, AxisReferences& references, bool withRange)
{
    const std::string prefix = std::string(1, axis) + "_axis";
    const auto id = [&](const char* suffix) { return prefix + suffix; };
    if (withRange) {
        references.rangeMin.reset(GetParameterDatatype<IDouble>(id("_range_min").c_str()));
        references.rangeMax.reset(GetParameterDatatype<IDouble>(id("_range_max").c_str()));
        // A patch file holds no check of its own: a stored bound that a
        // change would refuse gives way to the axis's first bound.
        const CGraphAxis fresh(model.GetCode());
        if (!std::isfinite(references.rangeMin->GetValue()))
            ReplaceStoredValue<IDouble>(id("_range_min").c_str(), fresh.GetRangeMin(), kRangeNotFinite);
        if (!std::isfinite(references.rangeMax->GetValue()))
            ReplaceStoredValue<IDouble>(id("_range_max").c_str(), fresh.GetRangeMax(), kRangeNotFinite);
        model.SetRange(references.rangeMin->GetValue(), references.rangeMax->GetValue());
        references.rangeMode.reset(GetParameterDatatype<IInt>(id("_range_mode").c_str()));
        model.SetRangeMode(references.rangeMode->GetValue());
    }
    references.orientation.reset(GetParameterDatatype<IInt>(id("_orientation").c_str()));
    const std::int32_t orientation = references.orientation->GetValue();
    model.SetCode(axis == 'y' ? YAxisCodeOf(orientation) : XAxisCodeOf(orientation));
    references.label.reset(GetParameterDatatype<IString>(id("_label").c_str()));
    model.SetLabel(references.label->GetValue());
    references.labelPosition.reset(GetParameterDatatype<IInt>(id("_label_pos").c_str()));
    model.SetLabelPosition(references.labelPosition->GetValue());
    model.SetLabelText(GetFontParameters(id("_label")));
    references.tickStep.reset(GetParameterDatatype<IDouble>(id("_tick_step").c_str()));
    model.SetTickStep(references.tickStep->GetValue());
    references.tickLabelsPosition.reset(GetParameterDatatype<IInt>(id("_tick_labels_pos").c_str()));
    model.SetTickLabelsPosition(references.tickLabelsPosition->GetValue());
    model.SetTickLabelText(GetFontParameters(id("_tick_labels")));
    model.SetTickLine(GetLineParameters(id("_tick_line")));
}

void CBaseGraphBlock::CheckSignature()
{
    GetParameterDatatype<ITrigger>(kReset);
    m_graph_info->SetCanvasFill(GetFillParameters("canvas"));
    m_graph_info->SetPlotBackground(GetFillParameters("plot_bgnd"));
    m_graph_info->SetPlotBorder(GetLineParameters("plot_border"));
    m_legend_pos.reset(GetParameterDatatype<IInt>(kLegendPosition));
    m_graph_info->SetLegendPosition(m_legend_pos->GetValue());
    m_graph_info->SetLegendBorder(GetLineParameters("legend_border"));
    m_graph_info->SetLegendText(GetFontParameters("legend_labels"));
    CheckAxisParameters('x', m_graph_info->GetXAxis(), m_x, m_has_x_axis_range);
    CheckAxisParameters('y', m_graph_info->GetYAxis(), m_y, true);
}

void CBaseGraphBlock::ReleaseReferences()
{
    m_legend_pos.reset();
    m_x = {};
    m_y = {};
}

void CBaseGraphBlock::DoneSignature() { ReleaseReferences(); }

// ---- Changes --------------------------------------------------------------------

bool CBaseGraphBlock::OnChangingParameter(const std::string& id, IDatatype* value)
{
    for (const char* axis : {"x_axis", "y_axis"})
        if (id == std::string(axis) + "_range_min" || id == std::string(axis) + "_range_max") {
            const auto* bound = dynamic_cast<IDouble*>(value);
            if (bound && !std::isfinite(bound->GetValue()))
                return RefuseValue(kRangeNotFinite);
        }
    return CCatalogBlock::OnChangingParameter(id, value);
}

bool CBaseGraphBlock::ApplyAxisParameter(char axis, CGraphAxis& model, const AxisReferences& references,
                                         const std::string& id)
{
    const std::string prefix = std::string(1, axis) + "_axis";
    if (references.rangeMin && id == prefix + "_range_min")
        model.SetRange(references.rangeMin->GetValue(), model.GetRangeMax());
    else if (references.rangeMax && id == prefix + "_range_max")
        model.SetRange(model.GetRangeMin(), references.rangeMax->GetValue());
    else if (references.rangeMode && id == prefix + "_range_mode")
        model.SetRangeMode(references.rangeMode->GetValue());
    else if (references.orientation && id == prefix + "_orientation")
        model.SetCode(axis == 'y' ? YAxisCodeOf(references.orientation->GetValue())
                                  : XAxisCodeOf(references.orientation->GetValue()));
    else if (references.label && id == prefix + "_label")
        model.SetLabel(references.label->GetValue());
    else if (references.labelPosition && id == prefix + "_label_pos")
        model.SetLabelPosition(references.labelPosition->GetValue());
    else if (IsFontParameter(prefix + "_label", id))
        model.SetLabelText(GetFontParameters(prefix + "_label"));
    else if (references.tickLabelsPosition && id == prefix + "_tick_labels_pos")
        model.SetTickLabelsPosition(references.tickLabelsPosition->GetValue());
    else if (references.tickStep && id == prefix + "_tick_step")
        model.SetTickStep(references.tickStep->GetValue());
    else if (IsFontParameter(prefix + "_tick_labels", id))
        model.SetTickLabelText(GetFontParameters(prefix + "_tick_labels"));
    else if (IsLineParameter(prefix + "_tick_line", id))
        model.SetTickLine(GetLineParameters(prefix + "_tick_line"));
    else
        return false;
    return true;
}

void CBaseGraphBlock::OnChangedParameter(const std::string& id)
{
    if (id == kReset) {
        ResetIfInitialized();
        return;
    }
    // The families and parameters of the base; nothing else takes the lock.
    const bool ours = IsFillParameter("canvas", id) || IsFillParameter("plot_bgnd", id) ||
                      IsLineParameter("plot_border", id) || id == kLegendPosition ||
                      IsLineParameter("legend_border", id) || IsFontParameter("legend_labels", id) ||
                      IsAxisParameter("x_axis", id) || IsAxisParameter("y_axis", id);
    if (!ours)
        return;
    const std::lock_guard lock(m_mutex);
    bool applied = true;
    if (IsFillParameter("canvas", id))
        m_graph_info->SetCanvasFill(GetFillParameters("canvas"));
    else if (IsFillParameter("plot_bgnd", id))
        m_graph_info->SetPlotBackground(GetFillParameters("plot_bgnd"));
    else if (IsLineParameter("plot_border", id))
        m_graph_info->SetPlotBorder(GetLineParameters("plot_border"));
    else if (id == kLegendPosition && m_legend_pos)
        m_graph_info->SetLegendPosition(m_legend_pos->GetValue());
    else if (IsLineParameter("legend_border", id))
        m_graph_info->SetLegendBorder(GetLineParameters("legend_border"));
    else if (IsFontParameter("legend_labels", id))
        m_graph_info->SetLegendText(GetFontParameters("legend_labels"));
    else
        applied = ApplyAxisParameter('x', m_graph_info->GetXAxis(), m_x, id) ||
                  ApplyAxisParameter('y', m_graph_info->GetYAxis(), m_y, id);
    if (applied)
        InvalidateRenderer();
}

void CBaseGraphBlock::Reset()
{
    m_graph_info->ClearData();
    if (m_has_x_axis_range && m_x.rangeMin && m_x.rangeMax)
        m_graph_info->GetXAxis().SetRange(m_x.rangeMin->GetValue(), m_x.rangeMax->GetValue());
    if (m_y.rangeMin && m_y.rangeMax)
        m_graph_info->GetYAxis().SetRange(m_y.rangeMin->GetValue(), m_y.rangeMax->GetValue());
    InvalidateRenderer();
}

void CBaseGraphBlock::OnDone()
{
    const std::lock_guard lock(m_mutex);
    m_graph_info->ClearData();
}

}  // namespace Qev
