#include "catalogs/base/display/scalar_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/objects/datatype_helpers.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kImage = "InputImage";
constexpr const char* kDuration = "Durate";
constexpr const char* kInputCount = "nInput";
constexpr const char* kMin = "Min";
constexpr const char* kMax = "Max";

std::string DataID(std::int32_t index)
{
    char id[16];
    std::snprintf(id, sizeof id, "InputData%02d", index % 100);
    return index < 100 ? std::string(id) : "InputData" + std::to_string(index);
}

}  // namespace

CDrawGraphImpl::CDrawGraphImpl(const OBJECT_CREATIONCTX* context) : CDrawnImageBlock(context, COLOR_MODEL_BGRA)
{
    ActivateOn({kImage});
}

void CDrawGraphImpl::AddInput(std::int32_t index)
{
    // Every data input is named by its number from 1, as the first one is.
    const std::string name = "Input " + std::to_string(index + 1);
    const std::string id = DataID(index);
    RegisterInput(pin_info(id).name(name).description(name).double_type().required(true));
    SetActivatingInput(id.c_str(), true);
}

void CDrawGraphImpl::InitSignature()
{
    RegisterInput(pin_info(kImage)
                      .name("Image")
                      .description("Background of graph image")
                      .image_type()
                      .required(true)
                      .read_write(true));
    AddInput(0);
    RegisterOutput(pin_info("OutputImage").name("Output").description("Graph image output").image_type());
    m_duration = RegisterKernelParameter<ITime>(pin_info(kDuration).name("Durate").description("Durate"), "time",
                                                kDefaultDuration);
    pin_info count(kInputCount);
    count.name("Numer of input").description("Numbero of input").run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_inputCount = RegisterIntParameter(count, kDefaultInputs);
    m_inputs = kDefaultInputs;
    m_min = RegisterDoubleParameter(pin_info(kMin).name("Min").description("Min value"), kDefaultMin);
    m_max = RegisterDoubleParameter(pin_info(kMax).name("Max").description("Max value"), kDefaultMax);
    RegisterParameter(pin_info("FontAxis").name("Font Axis").description("Font Axis").type_catalog_id("kernel").type_class_id("font"));
    RegisterParameter(pin_info("ColorFontAxis")
                          .name("Color Font Axis")
                          .description("Color Font Axis")
                          .type_catalog_id("kernel")
                          .type_class_id("rgbcolor"));
    const RGB_COLOR_VALUE red{1.0, 0.0, 0.0};
    GetParameterDatatype<IRGBColor>("ColorFontAxis")->SetValue(&red);
    RegisterBoolParameter(pin_info("Label").name("Label").description("Label").design_time(true).run_time(true), true);
}

void CDrawGraphImpl::CheckSignature()
{
    Checked([&] {
        m_inputCount = GetParameterDatatype<IInt>(kInputCount);
        m_inputs = std::max(m_inputCount->GetValue(), 1);
        m_duration = GetParameterDatatype<ITime>(kDuration);
        for (std::int32_t i = 0; i < m_inputs; ++i) {
            GetInputSignature(DataID(i).c_str());
            SetActivatingInput(DataID(i).c_str(), true);
        }
        GetInputSignature(kImage);
        m_min = GetParameterDatatype<IDouble>(kMin);
        m_max = GetParameterDatatype<IDouble>(kMax);
        // A patch file holds no check of its own: a bound that a change
        // would refuse gives way to its default.
        if (!std::isfinite(m_min->GetValue()))
            ReplaceStoredValue<IDouble>(kMin, kDefaultMin, "the range's bound must be a finite number");
        if (!std::isfinite(m_max->GetValue()))
            ReplaceStoredValue<IDouble>(kMax, kDefaultMax, "the range's bound must be a finite number");
        GetParameterDatatype<IFont>("FontAxis");
        GetParameterDatatype<IRGBColor>("ColorFontAxis");
        GetParameterDatatype<IBool>("Label");
        GetOutputSignature("OutputImage");
    });
}

void CDrawGraphImpl::DoneSignature()
{
    m_inputCount = nullptr;
    m_duration = nullptr;
    m_min = m_max = nullptr;
}

bool CDrawGraphImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kMin && id != kMax)
        return true;
    auto* bound = interface_cast<IDouble>(value);
    if (bound && !std::isfinite(bound->GetValue())) {
        NotifyError("DrawGraph -- The range's bound %g is not a finite number.\n", bound->GetValue());
        return false;
    }
    return true;
}

void CDrawGraphImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (IsRunning()) {
            if (id == kMin || id == kMax)
                for (CScalarHistory& history : m_histories)
                    history.SetRange(m_min->GetValue(), m_max->GetValue());
            return;
        }
        if (id != kInputCount)
            return;
        ResizeNumberedInputs(m_inputs, std::max(m_inputCount->GetValue(), 1), [&](std::int32_t i) { AddInput(i); },
                             DataID);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CDrawGraphImpl::PrepareHistories()
{
    m_histories.assign(std::size_t(m_inputs), CScalarHistory{});
    for (CScalarHistory& history : m_histories) {
        history.SetRange(m_min->GetValue(), m_max->GetValue());
        history.SetSize(m_background->GetWidth(), m_background->GetHeight() / m_inputs);
        history.SetDuration(m_duration->GetValue() / 10000);
        history.Allocate();
    }
}

bool CDrawGraphImpl::OnInit()
{
    return Guarded(
        [&] {
            // A window under a millisecond has no columns to spread samples over.
            if (m_duration->GetValue() < kShortestDuration) {
                NotifyError("DrawGraph -- The duration must be at least 1 ms (10000); it is %lld.\n",
                            static_cast<long long>(m_duration->GetValue()));
                return false;
            }
            // A range of a bound that is no finite number maps no value anywhere.
            if (!std::isfinite(m_min->GetValue()) || !std::isfinite(m_max->GetValue())) {
                NotifyError("DrawGraph -- The range from %g to %g is not of finite numbers.\n", m_min->GetValue(),
                            m_max->GetValue());
                return false;
            }
            m_data.assign(std::size_t(m_inputs), InputWatch{});
            for (std::int32_t i = 0; i < m_inputs; ++i) {
                if (!GetInputDatatype<IDouble>(DataID(i).c_str()))
                    throw CCastExceptionImpl();
                m_data[std::size_t(i)].Bind(GetInputSignature(DataID(i).c_str()));
            }
            m_image.Bind(GetInputSignature(kImage));
            InitImages();
            PrepareHistories();
            return true;
        },
        false);
}

void CDrawGraphImpl::RenderGraphs(const StripSurface& surface, std::int64_t now)
{
    const std::int32_t strip = surface.height / m_inputs;
    for (std::size_t i = 0; i < m_histories.size(); ++i) {
        CScalarHistory& history = m_histories[i];
        history.AddSample(history.GetLastValue(), now, true);
        const std::uint8_t* image = history.Render(now);
        const std::size_t row = std::size_t(std::min(surface.width, history.Step() / 4)) * 4;
        for (std::int32_t y = 0; y < strip && image; ++y)
            std::memcpy(surface.At(0, std::int32_t(i) * strip + y), image + std::size_t(y) * history.Step(), row);
    }
}

bool CDrawGraphImpl::OnExecute()
{
    return Guarded(
        [&] {
            for (std::size_t i = 0; i < m_data.size(); ++i) {
                if (!m_data[i].Fresh())
                    continue;
                auto* value = m_data[i].Get<IDouble>();
                const TIME presented = GetActualPresentationTime(value);
                if (value && presented != TIME_UNKNOWN)
                    m_histories[i].AddSample(value->GetValue(), presented / 10000, false);
            }
            if (!m_image.Fresh())
                return true;
            const std::int64_t now = GetActualPresentationTime(m_background) / 10000;
            // Another image size lays the strips out again (the histories start anew).
            if (ImageChanged()) {
                PrepareImages();
                PrepareHistories();
            }
            const StripSurface surface = BeginSurface();
            RenderGraphs(surface, now);
            EndSurface();
            Stamp(m_output);
            return true;
        },
        true);
}

void CDrawGraphImpl::OnDone()
{
    m_histories.clear();
    m_data.clear();
    m_image.Release();
    DoneImages();
}

}  // namespace Qev
