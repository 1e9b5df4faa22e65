#include "catalogs/imaging/misc/gray_to_rainbow.h"

#include <algorithm>

#include "catalogs/imaging/misc/rainbow_table.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

constexpr const char* kInput = "Input";
constexpr const char* kOutput = "Output";

}  // namespace

CGrayToRainbow::CGrayToRainbow(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInput}); }

void CGrayToRainbow::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Image").description("Input Image").image_type());
    RegisterOutput(pin_info(kOutput).name("Image").description("Output Image").image_type());
}

void CGrayToRainbow::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

bool CGrayToRainbow::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        if (m_input->GetColorModel() != COLOR_MODEL_BW)
            throw CLogicExceptionImpl("Color model is not supported\n");
        // The table is indexed by bytes: a grey of 16 bits or floats is refused,
        // where its bytes were taken as levels.
        if (m_input->GetPixelModel() != PIXEL_MODEL_8U) {
            NotifyError("The grey image is of %s samples: the rainbow's levels are the 256 of 8-bit grey",
                        PixelModelName(m_input->GetPixelModel()).c_str());
            return false;
        }
        m_width = m_input->GetWidth();
        m_height = m_input->GetHeight();
        m_output = GetOutputDatatype<IImage>(kOutput);
        const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
        info->CopyFrom(m_input->GetInitInfo());
        info->SetColorModel(COLOR_MODEL_BGR);
        info->SetPixelModel(PIXEL_MODEL_8U);
        m_output->Done();
        m_output->Init(info.get());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CGrayToRainbow::OnExecute()
{
    try {
        // Rows as the input had them at Init, and no more of them than the
        // output holds now.
        const std::int32_t width = std::min(m_width, m_output->GetWidth());
        const std::int32_t height = std::min({m_height, m_output->GetHeight(), m_input->GetHeight()});
        const std::int32_t inputStep = m_input->GetStep(), outputStep = m_output->GetStep();
        const auto* in = static_cast<const std::uint8_t*>(m_input->GetBuffer());
        auto* out = static_cast<std::uint8_t*>(m_output->GetBuffer());
        const std::int32_t levels = std::min(width, inputStep);
        for (std::int32_t y = 0; y < height; ++y, in += inputStep, out += outputStep)
            for (std::int32_t x = 0; x < levels; ++x) {
                const rainbow::Colour& colour = rainbow::kTable[in[x]];
                out[3 * x] = colour.blue;
                out[3 * x + 1] = colour.green;
                out[3 * x + 2] = colour.red;
            }
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CGrayToRainbow::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
