#pragma once
// ScalarGraph ("scalar_graph_display_gdi"): any number of scalar inputs
// plotted as coloured lines against a sliding time window in the block's
// owner-drawn area, on a canvas of 320 x 240 pixels that the display
// stretches onto its area, with an optional grid and labels. Each execution
// pushes one value per input, at the input's presentation time, into the
// time graph window and asks the display to repaint.
//
// Inputs:     InputData000 "Input", InputData001 "002 Input", ... (double;
//             each activates the block)
// Parameters: Label "Label" (bool, true)
//             nInput "Numer of input" (int, 1, at least 1; design time)
//             min "min" (double, -1), max "max" (double, 1)
//             nXAxis "Num X Axis", nYAxis "Num Y Axis" (int, 0): vertical
//             and horizontal grid lines
//             durate "time window" (time, one second)
//             ColorData000 "Color 001 Input", ... (colour, green)
//             ShowData000 "Show 001 Input", ... (bool, true)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/display/base_window.h"
#include "catalogs/system/display/kr_draw_graph_window.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CScalarGraphDisplayGDI final : public CBaseWindow<KRLibs::KRDrawGraphXvsTimeWindow> {
public:
    static constexpr std::int32_t kCanvasWidth = 320;
    static constexpr std::int32_t kCanvasHeight = 240;
    static constexpr bool kDefaultLabel = true;
    static constexpr std::int32_t kDefaultInputs = 1;
    static constexpr double kDefaultMinimum = -1.0;
    static constexpr double kDefaultMaximum = 1.0;
    static constexpr std::int32_t kDefaultGridLines = 0;
    static constexpr TIME kDefaultTimeWindow = 10000000;
    static constexpr RGB_COLOR_VALUE kDefaultColour{0, 1, 0};
    static constexpr bool kDefaultShow = true;

    explicit CScalarGraphDisplayGDI(const OBJECT_CREATIONCTX* context);
    ~CScalarGraphDisplayGDI() override;

    bool InvalidateDrawingResources(std::int32_t window) override;
    bool ReleaseDrawingResources() override;
    void OnSize(int width, int height) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    // Declares the pins of input i >= 1 and binds its parameters.
    void AddInput(std::int32_t i);
    void RemoveInputPins(std::int32_t i);
    void ApplyColour(std::int32_t i);

    std::vector<IDouble*> m_inputs;
    std::vector<IDatatype*> m_inputData;
    IDouble* m_minimum = nullptr;
    IDouble* m_maximum = nullptr;
    IInt* m_inputCount = nullptr;
    IInt* m_xAxis = nullptr;
    IInt* m_yAxis = nullptr;
    IBool* m_label = nullptr;
    ITime* m_timeWindow = nullptr;
    std::int32_t m_count = kDefaultInputs;
    std::vector<IRGBColor*> m_colours;
    std::vector<IBool*> m_shown;
};

}  // namespace Qev
