#pragma once
// ImageScalarGraph ("DrawGraph"): the recent history of one or more double
// inputs as scrolling strip charts over the image passing through: the
// image's height is shared by the inputs, one strip each from the top, and
// every new image brings each input's plot history (scalar_history.h) up to
// its time and replaces the strip with it (black with the green trace). The
// time axis is the inputs' presentation time; a strip shows the last
// "Durate" of it.
//
// Inputs:     InputImage "Image" (image; required, read-write): the background
//             InputData00 "Input 1", InputData01 "Input 2", ... (double; required)
// Output:     OutputImage "Output" (image): the background's format and size
// Parameters: Durate (time, 5 s; at least 1 ms), nInput (int >= 1, 1; design
//             time only), Min (-1.0), Max (1.0): the range drawn, in either
//             order, of finite numbers; FontAxis, ColorFontAxis (rgb colour, red), Label (bool,
//             true): kept, no texts are drawn
#include <memory>
#include <vector>

#include "catalogs/base/display/scalar_history.h"
#include "catalogs/base/display/strip_chart.h"

namespace Qev {

class CDrawGraphImpl final : public base::CDrawnImageBlock {
public:
    explicit CDrawGraphImpl(const OBJECT_CREATIONCTX* context);

    static constexpr TIME kDefaultDuration = 50000000;  // 5 s
    static constexpr TIME kShortestDuration = 10000;    // 1 ms
    static constexpr std::int32_t kDefaultInputs = 1;
    static constexpr double kDefaultMin = -1.0;
    static constexpr double kDefaultMax = 1.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void AddInput(std::int32_t index);
    void PrepareHistories();
    void RenderGraphs(const base::StripSurface& surface, std::int64_t now);

    IInt* m_inputCount = nullptr;
    ITime* m_duration = nullptr;
    IDouble* m_min = nullptr;
    IDouble* m_max = nullptr;
    std::int32_t m_inputs = kDefaultInputs;
    std::vector<base::InputWatch> m_data;
    base::InputWatch m_image;
    std::vector<base::CScalarHistory> m_histories;
};

}  // namespace Qev
