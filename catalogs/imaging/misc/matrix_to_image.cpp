#include "catalogs/imaging/misc/matrix_to_image.h"

#include "common/primitives/signal.h"
#include "sdk/ipp_exception.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IInitInfos.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_video_stream";
constexpr const char* kPixelModel = "pixel_model";
constexpr const char* kRoi = "roi";

// The module's texts of the block's pins.
enum : int {
    IDS_OUTPUT = 1565,
    IDS_INPUT = 2009,
    IDS_INPUT_DESCRIPTION = 2010,
};

constexpr const char* kPixelModelDescription =
    "Pixel model of the image. Specifies the number of bits used for each channel, hence the color definition. May "
    "assume one of the following values:\r\n8 bits unsigned integer;\r\n16 bits unsigned integer;\r\n16 bits signed "
    "integer;\r\n32 bits floating point.";
constexpr const char* kRoiDescription =
    "A rectangle in the image specifying which part of the image is the used one. Use (0;0;0;0) or (0;0;sizeX;sizeY) "
    "to mean the whole image. ROIs extending outside the image bounds will be clipped.";
constexpr const char* kPixelModelItems[] = {"8_unsigned", "16_unsigned", "16_signed", "32_Float"};

}  // namespace

template <class T>
CMatrixToImage<T>::CMatrixToImage(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInput});
}

template <class T>
void CMatrixToImage<T>::InitSignature()
{
    RegisterOutput(kOutput, IDS_OUTPUT, IDS_OUTPUT, "base", "image");
    pin_info pixelModel(kPixelModel);
    pixelModel.name("Pixel model").description(kPixelModelDescription).run_time(false);
    combo_layout& items = pixelModel.combo(kPixelModelCount, true, true);
    for (std::int32_t value = 0; value < kPixelModelCount; ++value)
        items.item(value, kPixelModelItems[value]);
    m_pixelModel = RegisterIntParameter(pixelModel, kDefaultPixelModel);
    RegisterParameter(MakeRoi2DIntPinInfo(kRoi, "Region Of Interest", kRoiDescription));
    m_roi = GetParameterDatatype<IRoi2DInt>(kRoi);
    m_roi->SetValue(0, 0, 0, 0);
    RegisterInput(kInput, IDS_INPUT, IDS_INPUT_DESCRIPTION, "kernel", kInteger ? "int-matrix" : "double-matrix");
}

template <class T>
void CMatrixToImage<T>::DoneSignature()
{
    m_pixelModel = nullptr;
    m_roi = nullptr;
}

template <class T>
void CMatrixToImage<T>::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_pixelModel = GetParameterDatatype<IInt>(kPixelModel);
    m_roi = GetParameterDatatype<IRoi2DInt>(kRoi);
}

template <class T>
void CMatrixToImage<T>::Prepare(std::int32_t rows, std::int32_t columns)
{
    m_width = columns;
    m_height = rows;
    m_elements = rows * columns;
    const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
    info->SetColorModel(COLOR_MODEL_BW);
    info->SetPixelModel(m_pixelModel->GetValue());
    info->SetWidth(columns);
    info->SetHeight(rows);
    m_output->Done();
    m_output->Init(info.get());
    if constexpr (kInteger) {
        m_buffer.assign(static_cast<std::size_t>(m_elements), 0.0f);
    } else if (m_output->GetPixelModel() != PIXEL_MODEL_32F) {
        const counted<IImageInitInfo> floats = CloneDatatypeInitInfo(GetKernelServices(), m_output->GetInitInfo());
        CheckCastResult(floats.get());
        floats->SetPixelModel(PIXEL_MODEL_32F);
        m_floatImage = NewDatatype<IImage>("base", "image");
        m_floatImage->Init(floats.get());
    } else {
        m_floatImage = {};
    }
}

template <class T>
bool CMatrixToImage<T>::OnInit()
{
    try {
        IDatatype* input = GetInputDatatype<IDatatype>(kInput);
        auto* shape = dynamic_cast<IMatrixInitInfo*>(input->GetInitInfo());
        if (!shape)
            return false;
        m_output = GetOutputDatatype<IImage>(kOutput);
        m_matrix = input;
        Prepare(shape->rows, shape->columns);
        m_outputPin = interface_cast<IOutputPin>(GetOutputSignature(kOutput)->GetPin());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

template <class T>
void CMatrixToImage<T>::ConvertRows(const ROI_2D_INT& rect, float* first, std::int32_t step)
{
    auto& matrix = dynamic_cast<IMatrix<T>&>(*m_matrix);
    auto* row = reinterpret_cast<std::uint8_t*>(first);
    for (std::int32_t i = 0; i < rect.height; ++i, row += step)
        CheckIppStatus(prim::vconvert<T, float>(matrix.GetRowData(rect.y + i) + rect.x, reinterpret_cast<float*>(row),
                                                rect.width));
}

template <class T>
bool CMatrixToImage<T>::OnExecute()
{
    try {
        if (!m_outputPin || !m_outputPin->IsLinked())
            return true;
        // A matrix of another size than the image's gets an image of its size
        // first, so that no row or column is read or written past its end.
        auto& matrix = dynamic_cast<IMatrix<T>&>(*m_matrix);
        if (matrix.GetRows() != m_height || matrix.GetCols() != m_width)
            Prepare(matrix.GetRows(), matrix.GetCols());
        // (0, 0, 0, 0), or any region the roi datatype takes for the whole
        // image, is the whole matrix; another is clipped to it.
        if (m_roi->IsWholeImage())
            m_output->ResetRoi();
        else
            m_output->SetRoi(m_roi->GetRoi());
        ROI_2D_INT rect{};
        m_output->GetRoi(&rect);
        if constexpr (kInteger) {
            const std::int32_t step = m_width * static_cast<std::int32_t>(sizeof(float));
            float* region = m_buffer.data() + static_cast<std::ptrdiff_t>(rect.y) * m_width + rect.x;
            if (rect.width > 0 && rect.height > 0)
                ConvertRows(rect, region, step);
            // The image converts another pixel model reading the buffer at
            // its region's place, but copies its own from where it is given.
            const float* from = m_output->GetPixelModel() == PIXEL_MODEL_32F ? region : m_buffer.data();
            m_output->ConvertPixelModelFromBuffer(from, step, PIXEL_MODEL_32F, ALGORITHM_AUTOMATIC);
        } else if (m_output->GetPixelModel() == PIXEL_MODEL_32F) {
            if (rect.width > 0 && rect.height > 0)
                ConvertRows(rect, static_cast<float*>(m_output->GetRoiBuffer()), m_output->GetStep());
        } else if (m_floatImage) {
            m_floatImage->SetRoi(rect);
            if (rect.width > 0 && rect.height > 0)
                ConvertRows(rect, static_cast<float*>(m_floatImage->GetRoiBuffer()), m_floatImage->GetStep());
            m_output->ConvertFrom(m_floatImage.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
        }
        CopyTimeAttributes(m_output, m_matrix, Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

template <class T>
void CMatrixToImage<T>::OnDone()
{
    m_matrix = nullptr;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_floatImage = {};
    m_output = nullptr;
    m_outputPin = nullptr;
    m_elements = m_width = m_height = 0;
}

template class CMatrixToImage<std::int32_t>;
template class CMatrixToImage<double>;

}  // namespace Qev
