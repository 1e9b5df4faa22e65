#include "catalogs/base/image/image_extract_even_odd.h"

#include "common/primitives/copy.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutput = "output_image";
constexpr const char* kField = "param_extract";

// Bytes of a pixel of the interleaved colour models, at every pixel model;
// 0 for the planar 4:2:0 ones, whose rows are no fields.
int PixelBytes(std::int32_t colorModel, std::int32_t bitsPerChannel)
{
    if (colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12)
        return 0;
    return GetColorModelChannels(colorModel) * bitsPerChannel / 8;
}

}  // namespace

CImageExtractEvenOdd::CImageExtractEvenOdd(const OBJECT_CREATIONCTX* context) : CImageBlock(context)
{
    ActivateOn({kInput});
}

void CImageExtractEvenOdd::InitSignature()
{
    RegisterInput(
        pin_info(kInput).name("Input Image").description("Input Image").image_type().required(true).read_write(false));
    RegisterOutput(pin_info(kOutput).name("Output Image").description("Output Image").image_type());
    pin_info field(kField);
    field.name("Even - Odd").description("Extract Even or Odd Lines").run_time(true).combo({"Even", "Odd"}, true, true);
    m_field = RegisterIntParameter(field, kDefaultField);
}

void CImageExtractEvenOdd::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_field = GetParameterDatatype<IInt>(kField);
}

void CImageExtractEvenOdd::Prepare()
{
    m_layout = ImageLayout::Of(*m_input);
    counted<IImageInitInfo> field = InitInfoLike(*m_input);
    field->SetHeight(field->GetHeight() / 2);
    Reinitialise(*m_output, field.get());
    m_pixelBytes = PixelBytes(m_layout.colorModel, m_input->GetBitsPerChannel());
}

bool CImageExtractEvenOdd::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_output = GetOutputDatatype<IImage>(kOutput);
            Prepare();
            if (m_pixelBytes == 0) {
                NotifyError("The planar %s images have no fields of rows: they are refused",
                            ColorModelName(m_layout.colorModel).c_str());
                return false;
            }
            return true;
        },
        false);
}

bool CImageExtractEvenOdd::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout)
                Prepare();
            if (m_pixelBytes == 0) {
                NotifyError("The planar %s images have no fields of rows: the frame is refused",
                            ColorModelName(m_layout.colorModel).c_str());
                return true;
            }
            const int odd = m_field->GetValue() == kOdd ? 1 : 0;
            const auto* first = static_cast<const std::uint8_t*>(m_input->GetBuffer());
            const prim::CView<std::uint8_t> rows{first + odd * m_layout.step, 2 * m_layout.step};
            const prim::View<std::uint8_t> field{static_cast<std::uint8_t*>(m_output->GetBuffer()),
                                                 m_output->GetStep()};
            if (m_output->GetHeight() > 0)
                prim::copy<std::uint8_t, prim::C1>(rows, field,
                                                   {m_output->GetWidth() * m_pixelBytes, m_output->GetHeight()});
            Stamp(m_output);
            return true;
        },
        true);
}

void CImageExtractEvenOdd::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
