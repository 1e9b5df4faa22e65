#include "catalogs/base/image/image_extract_even_odd.h"

#include "common/primitives/copy.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutput = "output_image";
constexpr const char* kField = "param_extract";

// Bytes of a pixel of the colour models that are copied, else 0.
int PixelBytes(std::int32_t colorModel)
{
    switch (colorModel) {
    case COLOR_MODEL_BW:
        return 1;
    case COLOR_MODEL_RGB:
    case COLOR_MODEL_BGR:
    case COLOR_MODEL_YUV:
        return 3;
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY:
        return 2;
    default:
        return 0;
    }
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

bool CImageExtractEvenOdd::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_output = GetOutputDatatype<IImage>(kOutput);
            Prepare();
            return true;
        },
        false);
}

void CImageExtractEvenOdd::Prepare()
{
    m_layout = ImageLayout::Of(*m_input);
    counted<IImageInitInfo> field = InitInfoLike(*m_input);
    field->SetHeight(field->GetHeight() / 2);
    Reinitialise(*m_output, field.get());
}

bool CImageExtractEvenOdd::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout)
                Prepare();
            if (m_layout.pixelModel == PIXEL_MODEL_8U) {
                const int bytes = PixelBytes(m_layout.colorModel);
                if (bytes == 0) {
                    NotifyDebug("Unsupported color model %d", m_layout.colorModel);
                    return true;
                }
                const int odd = m_field->GetValue() == kOdd ? 1 : 0;
                const auto* first = static_cast<const std::uint8_t*>(m_input->GetBuffer());
                const prim::CView<std::uint8_t> rows{first + odd * m_layout.step, 2 * m_layout.step};
                const prim::View<std::uint8_t> field{static_cast<std::uint8_t*>(m_output->GetBuffer()),
                                                     m_output->GetStep()};
                prim::copy<std::uint8_t, prim::C1>(rows, field, {m_output->GetWidth() * bytes, m_output->GetHeight()});
            }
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
