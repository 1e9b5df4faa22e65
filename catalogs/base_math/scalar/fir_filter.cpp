#include "catalogs/base_math/scalar/fir_filter.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr std::uint32_t kTypeBitmaps[] = {122, 123, 124};

}  // namespace

CFIRFilter::CFIRFilter(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}, true); }

void CFIRFilter::InitSignature()
{
    RegisterKernelInput(pin_info("FIRInput").name("Input").description("Input signal").required(true).read_write(false),
                        "double");
    SetActivatingInput("FIRInput", true);
    const auto cutOff = [this](const char* id, const char* name, const char* description, double value) {
        pin_info info(id);
        info.name(name).description(description).design_time(true).run_time(true);
        info.double_domain(true).lower_bound(0.0, true).upper_bound(0.5, true);
        RegisterDoubleParameter(info, value);
    };
    cutOff("FIRCutOff1Frequency", "Cut off frequency 1", "This is the first Cut off frequency", kDefaultCutOff1);
    cutOff("FIRCutOff2Frequency", "Cut off frequency 2", "This is the second Cut off frequency", kDefaultCutOff2);
    pin_info taps("FIRNumbersOfTaps");
    taps.name("Numbers of taps").description("This is the Number of taps").design_time(true).run_time(true);
    taps.int_domain(true).lower_bound(kMinimumTaps, true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(taps, kDefaultTaps);
    pin_info window("FIRWindowType");
    window.name("Smoothing window type").description("This is the Type of windows").design_time(true).run_time(false);
    window.combo({"Barlett window", "Blackman window", "Hamming window", "Hann window", "Rect window"}, true, true);
    RegisterIntParameter(window, static_cast<std::int32_t>(math::FirWindow::Bartlett));
    pin_info type("FIRFilterType");
    type.name("Filter type")
        .description("Type of the FIR-filter (low-pass, high-pass or band-pass filtering)")
        .design_time(true)
        .run_time(false);
    type.combo({"Low-Pass", "High-Pass", "Band-Pass"}, true, true);
    RegisterIntParameter(type, static_cast<std::int32_t>(math::FirType::LowPass));
    RegisterBoolParameter(pin_info("FIRNormalizedTapsValues")
                              .name("Normalized taps values")
                              .description("This is the Normalized taps flag")
                              .design_time(true)
                              .run_time(true),
                          true);
    RegisterParameter(pin_info("FIRReset")
                          .name("Reset")
                          .description("Resets the FIR filter to its initial state, using the reset parameter data "
                                       "value.")
                          .type_catalog_id("kernel")
                          .type_class_id("trigger")
                          .design_time(false)
                          .run_time(true));
    RegisterDoubleParameter(pin_info("ResetValue")
                                .name("Reset value")
                                .description("Output reset value that is used when the reset-button is pressed.")
                                .design_time(true)
                                .run_time(true),
                            0.0);
    pin_info cycles("ResetCycles");
    cycles.name("Number of reset cycles")
        .description("Number of calls to the FIR-filtering algorithm function, used during the reset phase which is "
                     "activated by pressing the reset parameter button.")
        .design_time(true)
        .run_time(true);
    cycles.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(cycles, kDefaultResetCycles);
    RegisterKernelOutput(pin_info("FIROutput").name("Output").description("Output signal"), "double");
    TakeParameters();
}

void CFIRFilter::TakeParameters()
{
    m_type = GetParameterDatatype<IInt>("FIRFilterType");
    m_window = GetParameterDatatype<IInt>("FIRWindowType");
    m_cutOff1 = GetParameterDatatype<IDouble>("FIRCutOff1Frequency");
    m_cutOff2 = GetParameterDatatype<IDouble>("FIRCutOff2Frequency");
    m_taps = GetParameterDatatype<IInt>("FIRNumbersOfTaps");
    m_normalise = GetParameterDatatype<IBool>("FIRNormalizedTapsValues");
    m_resetValue = GetParameterDatatype<IDouble>("ResetValue");
    m_resetCycles = GetParameterDatatype<IInt>("ResetCycles");
}

void CFIRFilter::DoneSignature()
{
    m_type = nullptr;
    m_window = nullptr;
    m_cutOff1 = nullptr;
    m_cutOff2 = nullptr;
    m_taps = nullptr;
    m_normalise = nullptr;
}

void CFIRFilter::CheckSignature()
{
    GetInputSignature("FIRInput");
    TakeParameters();
    GetOutputSignature("FIROutput");
    SetActivatingInput("FIRInput", true);
    ShowTypeBitmap();
}

void CFIRFilter::ShowTypeBitmap()
{
    const std::int32_t type = m_type->GetValue();
    if (type >= 0 && type < 3)
        SetBlockBitmap(kTypeBitmaps[type]);
    NotifyBitmapChanged();
}

void CFIRFilter::OnChangedParameter(const std::string& id)
{
    if (id == "FIRFilterType") {
        ShowTypeBitmap();
    } else if (id == "FIRReset") {
        const std::lock_guard lock(m_filterMutex);
        // Only a filter made by Init has a delay line to prime.
        if (m_filter)
            m_filter->Prime(m_resetValue->GetValue(), m_resetCycles->GetValue());
    }
}

bool CFIRFilter::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>("FIRInput");
        const auto type = static_cast<math::FirType>(m_type->GetValue());
        const double f1 = m_cutOff1->GetValue();
        const double f2 = type == math::FirType::BandPass ? m_cutOff2->GetValue() : 0.0;
        m_output = GetOutputDatatype<IDouble>("FIROutput");
        math::FirDesign design = math::DesignFir(type, f1, f2, m_taps->GetValue(),
                                                 static_cast<math::FirWindow>(m_window->GetValue()),
                                                 m_normalise->GetValue());
        if (design.taps.empty()) {
            NotifyError("CFIRFilter::Init: no filter of cut-off %g and %g: %s\n", f1, f2, design.failure.c_str());
            return false;
        }
        const std::lock_guard lock(m_filterMutex);
        m_filter.emplace(std::move(design.taps));
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CFIRFilter::OnExecute()
{
    const std::lock_guard lock(m_filterMutex);
    if (!m_filter)
        return true;
    m_output->SetValue(m_filter->Push(m_input->GetValue()));
    Stamp(m_output);
    return true;
}

void CFIRFilter::OnDone()
{
    const std::lock_guard lock(m_filterMutex);
    m_filter.reset();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
