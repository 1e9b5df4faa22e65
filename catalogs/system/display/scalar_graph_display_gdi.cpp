#include "catalogs/system/display/scalar_graph_display_gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "catalogs/system/system_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IException.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kLabel = "Label";
constexpr const char* kInputCount = "nInput";
constexpr const char* kMinimum = "min";
constexpr const char* kMaximum = "max";
constexpr const char* kXAxis = "nXAxis";
constexpr const char* kYAxis = "nYAxis";
constexpr const char* kTimeWindow = "durate";
constexpr const char* kColourPrefix = "ColorData";
constexpr const char* kShowPrefix = "ShowData";

std::string Formatted(const char* format, std::int32_t number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The longest time window, in milliseconds: the graph counts times in the
// ints of milliseconds, its buffer spanning three windows from the newest
// time less one; a day leaves that within an int for three weeks of a run.
constexpr TIME kLongestWindowMilliseconds = 24 * 3600 * 1000;

// The time window in the milliseconds the graph counts: a longer window is
// the longest one, never one wrapped below zero.
int WindowMilliseconds(TIME ticks)
{
    return static_cast<int>(std::clamp<TIME>(ticks / 10000, 1, kLongestWindowMilliseconds));
}

std::string InputID(std::int32_t i) { return Formatted("InputData%03d", i); }
std::string ColourID(std::int32_t i) { return Formatted("ColorData%03d", i); }
std::string ShowID(std::int32_t i) { return Formatted("ShowData%03d", i); }

int ColourChannel(double unit) { return static_cast<int>(unit * 255); }

}  // namespace

CScalarGraphDisplayGDI::CScalarGraphDisplayGDI(const OBJECT_CREATIONCTX* context) : CBaseWindow(context)
{
    ActivateOn({"InputData000"});
}

CScalarGraphDisplayGDI::~CScalarGraphDisplayGDI() = default;

void CScalarGraphDisplayGDI::InitSignature()
{
    CBaseWindow::InitSignature();
    RegisterKernelInput(
        pin_info(InputID(0)).name("Input").description("Input of scalar values to plot on the graph.").required(true),
        "double");
    m_label = RegisterBoolParameter(pin_info(kLabel).name(IDS_DISPLAY_LABEL).description(IDS_DISPLAY_LABEL_DESCRIPTION),
                                    kDefaultLabel);
    pin_info count(kInputCount);
    count.name("Numer of input").description("Number of input.").run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_inputCount = RegisterIntParameter(count, kDefaultInputs);
    m_minimum = RegisterDoubleParameter(pin_info(kMinimum).name("min").description("Minimum value to plot."),
                                        kDefaultMinimum);
    m_maximum = RegisterDoubleParameter(pin_info(kMaximum).name("max").description("Maximum value to plot."),
                                        kDefaultMaximum);
    m_xAxis = RegisterIntParameter(pin_info(kXAxis).name("Num X Axis").description("Number of horizontal axis"),
                                   kDefaultGridLines);
    m_yAxis = RegisterIntParameter(pin_info(kYAxis).name("Num Y Axis").description("Number of vertical axis"),
                                   kDefaultGridLines);
    m_timeWindow = RegisterKernelParameter<ITime>(
        pin_info(kTimeWindow)
            .name("time window")
            .description("This parameter sets the visible time window of the graph. The graph only shows the most "
                         "recent value within the time window; as time increase (i.e., as the patch execution "
                         "progresses) the time window is shifted."),
        "time", kDefaultTimeWindow);
    RegisterKernelParameter<IRGBColor>(pin_info(ColourID(0))
                                           .name("Color 001 Input")
                                           .description("This is the color used to paint the input number 001.")
                                           .rgbcolor_type(),
                                       "rgbcolor", &kDefaultColour);
    RegisterBoolParameter(
        pin_info(ShowID(0)).name("Show 001 Input").description("Show or hide the graph of input number 001 values."),
        kDefaultShow);
    m_count = kDefaultInputs;
    m_colours = {GetParameterDatatype<IRGBColor>(ColourID(0).c_str())};
    m_shown = {GetParameterDatatype<IBool>(ShowID(0).c_str())};
}

void CScalarGraphDisplayGDI::BindParameters()
{
    m_label = GetParameterDatatype<IBool>(kLabel);
    m_minimum = GetParameterDatatype<IDouble>(kMinimum);
    m_maximum = GetParameterDatatype<IDouble>(kMaximum);
    m_timeWindow = GetParameterDatatype<ITime>(kTimeWindow);
    m_inputCount = GetParameterDatatype<IInt>(kInputCount);
    m_count = m_inputCount->GetValue();
    m_xAxis = GetParameterDatatype<IInt>(kXAxis);
    m_yAxis = GetParameterDatatype<IInt>(kYAxis);
    m_colours.assign(std::size_t(m_count), nullptr);
    m_shown.assign(std::size_t(m_count), nullptr);
    for (std::int32_t i = 0; i < m_count; ++i) {
        SetActivatingInput(InputID(i).c_str(), true);
        m_colours[std::size_t(i)] = GetParameterDatatype<IRGBColor>(ColourID(i).c_str());
        m_shown[std::size_t(i)] = GetParameterDatatype<IBool>(ShowID(i).c_str());
    }
}

void CScalarGraphDisplayGDI::CheckSignature()
{
    BindParameters();
    CBaseWindow::CheckSignature();
}

void CScalarGraphDisplayGDI::DoneSignature()
{
    m_label = nullptr;
    m_minimum = m_maximum = nullptr;
    m_timeWindow = nullptr;
    m_inputCount = m_xAxis = m_yAxis = nullptr;
    m_colours.clear();
    m_shown.clear();
}

void CScalarGraphDisplayGDI::AddInput(std::int32_t i)
{
    const std::int32_t number = i + 1;
    const std::string input = InputID(i);
    RegisterKernelInput(pin_info(input)
                            .name(Formatted("%03d Input", number))
                            .description(Formatted("This is the input number %03d.", number))
                            .required(true),
                        "double");
    SetActivatingInput(input.c_str(), true);
    m_colours[std::size_t(i)] = RegisterKernelParameter<IRGBColor>(
        pin_info(ColourID(i))
            .name(Formatted("Color %03d Input", number))
            .description(Formatted("This is the color used to paint the graph of input number %03d.", number))
            .rgbcolor_type(),
        "rgbcolor", &kDefaultColour);
    m_shown[std::size_t(i)] = RegisterBoolParameter(
        pin_info(ShowID(i))
            .name(Formatted("Show %03d Input", number))
            .description(Formatted("Show or hide the graph of input number %03d values.", number)),
        kDefaultShow);
}

void CScalarGraphDisplayGDI::RemoveInputPins(std::int32_t i)
{
    const std::string input = InputID(i);
    SetActivatingInput(input.c_str(), false);
    RemoveInput(input.c_str());
    RemoveParameter(ColourID(i).c_str());
    RemoveParameter(ShowID(i).c_str());
}

void CScalarGraphDisplayGDI::ApplyColour(std::int32_t i)
{
    const RGB_COLOR_VALUE* colour = m_colours[std::size_t(i)]->GetValue();
    SetColor(i, ColourChannel(colour->red), ColourChannel(colour->green), ColourChannel(colour->blue));
}

void CScalarGraphDisplayGDI::OnChangedParameter(const std::string& id)
{
    try {
        if (OnParameterChanged(id) || !m_inputCount)
            return;
        if (id == kMinimum || id == kMaximum) {
            SetRange(m_minimum->GetValue(), m_maximum->GetValue());
        } else if (id == kXAxis) {
            SetVerticalGridLines(m_xAxis->GetValue());
        } else if (id == kYAxis) {
            SetHorizontalGridLines(m_yAxis->GetValue());
        }
        if (IsRunning()) {
            if (id == kLabel) {
                SetShowLabels(m_label->GetValue());
            } else if (id == kTimeWindow) {
                SetTimeWindow(WindowMilliseconds(m_timeWindow->GetValue()));
            } else if (id.find(kColourPrefix) != std::string::npos && id.size() >= 12) {
                const auto i = static_cast<std::int32_t>(std::atoi(id.substr(9, 3).c_str()));
                if (i >= 0 && i < m_count)
                    ApplyColour(i);
            } else if (id.find(kShowPrefix) != std::string::npos && id.size() >= 11) {
                const auto i = static_cast<std::int32_t>(std::atoi(id.substr(8, 3).c_str()));
                if (i >= 0 && i < m_count)
                    SetVisible(i, m_shown[std::size_t(i)]->GetValue());
            }
            return;
        }
        if (id != kInputCount)
            return;
        const std::int32_t n = m_inputCount->GetValue();
        if (n > m_count) {
            m_colours.resize(std::size_t(n), nullptr);
            m_shown.resize(std::size_t(n), nullptr);
            for (std::int32_t i = m_count; i < n; ++i)
                AddInput(i);
            FireSignatureChanged();
        } else if (n < m_count) {
            for (std::int32_t i = n; i < m_count; ++i)
                RemoveInputPins(i);
            m_colours.resize(std::size_t(n));
            m_shown.resize(std::size_t(n));
            FireSignatureChanged();
        }
        m_count = n;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CScalarGraphDisplayGDI::InvalidateDrawingResources(std::int32_t window)
{
    if (!CBaseWindow::InvalidateDrawingResources(window))
        return false;
    CreateBuffer(ClientWidth(), ClientHeight(), 0);
    return true;
}

bool CScalarGraphDisplayGDI::ReleaseDrawingResources()
{
    ClearData();
    return CBaseWindow::ReleaseDrawingResources();
}

// The canvas keeps its size whatever the display's: the display stretches it.
void CScalarGraphDisplayGDI::OnSize(int, int) { KRDrawGraphXvsTimeWindow::OnSize(ClientWidth(), ClientHeight()); }

bool CScalarGraphDisplayGDI::OnInit()
{
    m_inputs.assign(std::size_t(m_count), nullptr);
    m_inputData.assign(std::size_t(m_count), nullptr);
    for (std::int32_t i = 0; i < m_count; ++i) {
        m_inputs[std::size_t(i)] = GetInputDatatype<IDouble>(InputID(i).c_str());
        m_inputData[std::size_t(i)] = GetInputSignature(InputID(i).c_str())->GetDatatype();
    }
    SetClientSize(kCanvasWidth, kCanvasHeight);
    CreateBuffer(kCanvasWidth, kCanvasHeight, 0);
    SetDocumentSize(kCanvasWidth, kCanvasHeight);
    SetShowLabels(m_label->GetValue());
    SetNumberOfLines(m_count);
    SetRange(m_minimum->GetValue(), m_maximum->GetValue());
    SetTimeWindow(WindowMilliseconds(m_timeWindow->GetValue()));
    for (std::int32_t i = 0; i < m_count; ++i) {
        ApplyColour(i);
        SetVisible(i, m_shown[std::size_t(i)]->GetValue());
    }
    if (!CBaseWindow::OnInit())
        return false;
    KRDrawGraphXvsTimeWindow::OnSize(kCanvasWidth, kCanvasHeight);
    return true;
}

bool CScalarGraphDisplayGDI::OnExecute()
{
    try {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_inputs.size()); ++i) {
            const TIME time = GetActualPresentationTime(m_inputData[std::size_t(i)]);
            if (time == TIME_UNKNOWN)
                return true;
            PushValue(m_inputs[std::size_t(i)]->GetValue(), static_cast<std::int32_t>(time / 10000), i);
        }
        FireOwnerDrawnAreaChanged();
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return false;
}

void CScalarGraphDisplayGDI::OnDone()
{
    CBaseWindow::OnDone();
    m_inputs.clear();
    m_inputData.clear();
}

}  // namespace Qev
