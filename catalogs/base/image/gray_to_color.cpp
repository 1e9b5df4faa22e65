#include "catalogs/base/image/gray_to_color.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "catalogs/base/base_messages.h"
#include "common/primitives/arith.h"
#include "common/primitives/copy.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutput = "output_image";
constexpr const char* kColorModel = "color_model";
constexpr const char* kRed = "red";
constexpr const char* kGreen = "green";
constexpr const char* kBlue = "blu";

// (int)(fraction x 255) as a byte; values the domain would refuse are kept
// inside the byte.
std::uint8_t ColourByte(double fraction)
{
    const double scaled = std::trunc(fraction * 255.0);
    return static_cast<std::uint8_t>(std::isnan(scaled) ? 0.0 : std::clamp(scaled, 0.0, 255.0));
}

pin_info FractionPin(const char* id, int name, int description)
{
    pin_info fraction(id);
    fraction.name(name).description(description).design_time(true).run_time(true);
    fraction.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    return fraction;
}

}  // namespace

CGrayToColor::CGrayToColor(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kInput}); }

void CGrayToColor::InitSignature()
{
    RegisterInput(
        pin_info(kInput).name(IDS_GRAY_INPUT).description(IDS_GRAY_INPUT_DESCRIPTION).image_type().required(true));
    // The image's older class id, which the kernel takes as ("base", "image").
    RegisterOutput(pin_info(kOutput)
                       .name(IDS_GRAY_OUTPUT)
                       .description(IDS_GRAY_OUTPUT_DESCRIPTION)
                       .type_catalog_id("system")
                       .type_class_id("image"));
    pin_info model(kColorModel);
    model.name(IDS_GRAY_COLOR_MODEL).description(IDS_GRAY_COLOR_MODEL_DESCRIPTION).design_time(true).run_time(false);
    model.int_domain(true).lower_bound(kRGB, true).upper_bound(kBGR, true);
    model.combo(2, false, false).item(kRGB, IDS_GRAY_RGB).item(kBGR, IDS_GRAY_BGR);
    m_colorModel = RegisterIntParameter(model, kDefaultColorModel);
    m_red = RegisterDoubleParameter(FractionPin(kRed, IDS_GRAY_RED, IDS_GRAY_RED_DESCRIPTION), kDefaultFraction);
    m_green =
        RegisterDoubleParameter(FractionPin(kGreen, IDS_GRAY_GREEN, IDS_GRAY_GREEN_DESCRIPTION), kDefaultFraction);
    m_blue = RegisterDoubleParameter(FractionPin(kBlue, IDS_GRAY_BLUE, IDS_GRAY_BLUE_DESCRIPTION), kDefaultFraction);
}

void CGrayToColor::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_red = GetParameterDatatype<IDouble>(kRed);
    m_green = GetParameterDatatype<IDouble>(kGreen);
    m_blue = GetParameterDatatype<IDouble>(kBlue);
    m_colorModel = GetParameterDatatype<IInt>(kColorModel);
}

void CGrayToColor::DoneSignature()
{
    m_colorModel = nullptr;
    m_red = m_green = m_blue = nullptr;
}

void CGrayToColor::TakeColour()
{
    const std::uint8_t red = ColourByte(m_red->GetValue());
    const std::uint8_t green = ColourByte(m_green->GetValue());
    const std::uint8_t blue = ColourByte(m_blue->GetValue());
    m_colour = m_colorModel->GetValue() == kBGR ? std::array<std::uint8_t, 3>{blue, green, red}
                                                : std::array<std::uint8_t, 3>{red, green, blue};
}

void CGrayToColor::OnChangedParameter(const std::string&)
{
    try {
        if (IsRunning() && m_red && m_green && m_blue && m_colorModel)
            TakeColour();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CGrayToColor::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_output = GetOutputDatatype<IImage>(kOutput);
            return Prepare();
        },
        false);
}

bool CGrayToColor::Prepare()
{
    m_prepared = false;
    m_layout = ImageLayout::Of(*m_input);
    if (m_input->GetChannelCount() != 1) {
        NotifyError("\nSource image must have 1 channel\n");
        return false;
    }
    counted<IImageInitInfo> colour = InitInfoLike(*m_input);
    TakeColour();
    colour->SetColorModel(m_colorModel->GetValue() == kBGR ? COLOR_MODEL_BGR : COLOR_MODEL_RGB);
    colour->SetStepSize(0);
    Reinitialise(*m_output, colour.get());
    m_prepared = true;
    return true;
}

bool CGrayToColor::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout && !Prepare())
                return true;
            if (!m_prepared)
                return true;
            switch (m_output->GetPixelModel()) {
            case PIXEL_MODEL_8U: {
                const prim::Size size{m_output->GetWidth(), m_output->GetHeight()};
                const prim::CView<std::uint8_t> grey{static_cast<const std::uint8_t*>(m_input->GetBuffer()),
                                                     m_input->GetStep()};
                auto* out = static_cast<std::uint8_t*>(m_output->GetBuffer());
                for (int channel = 0; channel < 3; ++channel)
                    prim::copy_c1c3<std::uint8_t>(grey, {out + channel, m_output->GetStep()}, size);
                prim::mul_c_scale<std::uint8_t, prim::C3>(m_colour.data(), {out, m_output->GetStep()}, size);
                break;
            }
            case PIXEL_MODEL_16U: Tint<std::uint16_t>(); break;
            case PIXEL_MODEL_16S: Tint<std::int16_t>(); break;
            case PIXEL_MODEL_32F: Tint<float>(); break;
            default: break;
            }
            Stamp(m_output);
            return true;
        },
        true);
}

// The 16-bit and float grey times the colour's byte / 255, rounded to the
// sample type (as the 8-bit grey is; floats as they come).
template <class T>
void CGrayToColor::Tint()
{
    const std::int32_t width = m_output->GetWidth(), height = m_output->GetHeight();
    const auto* in = static_cast<const std::uint8_t*>(m_input->GetBuffer());
    auto* out = static_cast<std::uint8_t*>(m_output->GetBuffer());
    for (std::int32_t y = 0; y < height; ++y) {
        const T* grey = reinterpret_cast<const T*>(in + static_cast<std::ptrdiff_t>(y) * m_input->GetStep());
        T* pixel = reinterpret_cast<T*>(out + static_cast<std::ptrdiff_t>(y) * m_output->GetStep());
        for (std::int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double tinted = static_cast<double>(grey[x]) * m_colour[static_cast<std::size_t>(c)] / 255.0;
                if constexpr (std::is_floating_point_v<T>)
                    pixel[3 * x + c] = static_cast<T>(tinted);
                else
                    pixel[3 * x + c] = static_cast<T>(std::lround(tinted));
            }
    }
}

void CGrayToColor::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_prepared = false;
}

}  // namespace Qev
