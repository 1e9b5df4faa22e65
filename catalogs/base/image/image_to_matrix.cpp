#include "catalogs/base/image/image_to_matrix.h"

#include "common/primitives/convert.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IInitInfos.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutput = "output_matrix";
constexpr const char* kType = "type";
constexpr const char* kTypeDescription =
    "Defines the type of the output matrix (integer or double):\ninteger: the output matrix will be of integer "
    "values.\ndouble : the output matrix will be of double  values.";

template <class T>
prim::Status ConvertRegion(int channels, const void* source, int sourceStep, std::int32_t* destination,
                           int destinationStep, prim::Size size)
{
    const prim::CView<T> from{static_cast<const T*>(source), sourceStep};
    const prim::View<std::int32_t> to{destination, destinationStep};
    switch (channels) {
    case 1:
        return prim::convert<T, std::int32_t, 1>(from, to, size, prim::Round::NearEven);
    case 3:
        return prim::convert<T, std::int32_t, 3>(from, to, size, prim::Round::NearEven);
    default:
        return prim::convert<T, std::int32_t, 4>(from, to, size, prim::Round::NearEven);
    }
}

}  // namespace

CImageToMatrix::CImageToMatrix(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kInput}); }

void CImageToMatrix::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Input Image")
                      .description("This is the input Image to be converted into the output matrix")
                      .image_type());
    pin_info type(kType);
    type.name("Output type").description(kTypeDescription).run_time(false).combo({"Integer"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
    RegisterMatrixOutput(kInteger);
}

void CImageToMatrix::RegisterMatrixOutput(std::int32_t type)
{
    RegisterKernelOutput(pin_info(kOutput)
                             .name("Output Matrix")
                             .description("This is the output Matrix converted from the input image"),
                         type == kInteger ? "int-matrix" : "double-matrix");
}

void CImageToMatrix::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_type = GetParameterDatatype<IInt>(kType);
}

void CImageToMatrix::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kType && m_type) {
            RegisterMatrixOutput(m_type->GetValue());
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CImageToMatrix::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            if (m_type->GetValue() != kInteger)
                return true;
            m_output = GetOutputDatatype<IIntMatrix>(kOutput);
            Prepare();
            return true;
        },
        false);
}

void CImageToMatrix::Prepare()
{
    m_layout = ImageLayout::Of(*m_input);
    m_channels = m_input->GetChannelCount();
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
    shape->rows = m_layout.height;
    shape->columns = m_layout.width * m_channels;
    m_output->Done();
    m_output->Init(shape.get());
}

bool CImageToMatrix::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_output)
                return true;
            if (ImageLayout::Of(*m_input) != m_layout)
                Prepare();
            ROI_2D_INT roi{};
            m_input->GetRoi(&roi);
            const int pixelModel = m_layout.pixelModel;
            const bool planar = m_layout.colorModel == COLOR_MODEL_I420 || m_layout.colorModel == COLOR_MODEL_YV12;
            const bool channelsKnown = (m_channels == 1 || m_channels == 3 || m_channels == 4) && !planar;
            if (pixelModel == PIXEL_MODEL_8U || pixelModel == PIXEL_MODEL_16U) {
                if (!channelsKnown) {
                    NotifyWarning(pixelModel == PIXEL_MODEL_8U
                                      ? "ImageToMatrix::Execute::8u::Integer::NumChannels::Default\n"
                                      : "ImageToMatrix::Execute::16u::Integer::NumChannels::Default\n");
                } else if (roi.width > 0 && roi.height > 0) {
                    auto& cells = dynamic_cast<IMatrix<std::int32_t>&>(*m_output);
                    const int columns = cells.GetCols();
                    // The region's own place: row y, column x x channels.
                    std::int32_t* destination = cells.GetRowData(roi.y) + roi.x * m_channels;
                    const prim::Size size{roi.width, roi.height};
                    if (pixelModel == PIXEL_MODEL_8U)
                        ConvertRegion<std::uint8_t>(m_channels, m_input->GetRoiData(), m_layout.step, destination,
                                                    columns * 4, size);
                    else
                        ConvertRegion<std::uint16_t>(m_channels, m_input->GetRoiData(), m_layout.step, destination,
                                                     columns * 4, size);
                }
            } else {
                NotifyWarning(pixelModel == PIXEL_MODEL_16S
                                  ? "ImageToMatrix::Execute::16s::Integer::NumChannels::Default\n"
                                  : "ImageToMatrix::Execute::64f::Integer::NumChannels::Default\n");
            }
            CopyTimeAttributes(m_output, m_input, PassTime());
            Stamp(m_output);
            return true;
        },
        true);
}

void CImageToMatrix::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_channels = 0;
}

}  // namespace Qev
