#include "catalogs/auditory/cochleogram.h"

#include <algorithm>

#include "catalogs/auditory/auditory_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/pin_info.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "qev/IOperators.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_buffer";
constexpr const char* kMatrix = "output_matrix";
constexpr const char* kImage = "output_image";
constexpr const char* kGain = "gain";
constexpr const char* kPixelModel = "pixel_model";

using namespace auditory;
}  // namespace

CCochl::CCochl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CCochl::InitSignature()
{
    RegisterInput(kInput, IDS_COCHLEOGRAM_INPUT, IDS_COCHLEOGRAM_INPUT_DESCRIPTION, "base", "audio_buffer", true, true,
                  0);
    RegisterOutput(kMatrix, IDS_COCHLEOGRAM_MATRIX, IDS_COCHLEOGRAM_MATRIX_DESCRIPTION, "kernel", "double-matrix");
    RegisterOutput(kImage, IDS_COCHLEOGRAM_IMAGE, IDS_COCHLEOGRAM_IMAGE_DESCRIPTION, "base", "image");
    pin_info gain(kGain);
    gain.name(IDS_GAIN).description(IDS_GAIN_DESCRIPTION);
    gain.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(gain, kDefaultGain);
    RegisterIntParameter(
        MakePixelModelParameterInfo(kPixelModel, kStandardPixelModelName, kStandardPixelModelDescription),
        kDefaultPixelModel);
    TakeParameters();
}

void CCochl::TakeParameters()
{
    m_gain = GetParameterDatatype<IDouble>(kGain);
    m_pixelModel = GetParameterDatatype<IInt>(kPixelModel);
}

void CCochl::CheckSignature()
{
    TakeParameters();
    if (!GetInputSignature(kInput)->IsReadWrite())
        throw CLogicExceptionImpl("The stored input \"%s\" is not modified in place.\n", kInput);
    GetOutputSignature(kMatrix);
    GetOutputSignature(kImage);
}

void CCochl::DoneSignature()
{
    m_gain = nullptr;
    m_pixelModel = nullptr;
}

bool CCochl::OnInit()
{
    OnDone();
    try {
        GetInputDatatype<IAudioBuffer>(kInput);
        m_input = GetInputSignature(kInput)->GetDatatype();
        m_samples = GetInputDatatype<IStaticTimeSeries>(kInput);
        GetOutputDatatype<IDoubleMatrix>(kMatrix);
        m_matrix = GetOutputSignature(kMatrix)->GetDatatype();
        m_matrixPin = interface_cast<IOutputPin>(GetOutputSignature(kMatrix)->GetPin());
        m_image = GetOutputDatatype<IImage>(kImage);
        m_imagePin = interface_cast<IOutputPin>(GetOutputSignature(kImage)->GetPin());
        m_channels = m_samples->GetNumChannels();
        m_sampleCount = m_samples->GetNumSamples();

        counted<IDatatypeInitInfo> shape = NewInitInfo<IDatatypeInitInfo>("kernel", "double-matrix");
        auto& size = *interface_cast<IMatrixInitInfo>(shape.get());
        size.rows = m_channels;
        size.columns = m_sampleCount;
        m_matrix->Done();
        m_matrix->Init(shape.get());

        m_model = m_pixelModel->GetValue();
        counted<IImageInitInfo> picture = NewInitInfo<IImageInitInfo>("base", "image");
        picture->SetColorModel(COLOR_MODEL_BW);
        picture->SetPixelModel(m_model);
        picture->SetWidth(m_sampleCount);
        picture->SetHeight(m_channels);
        m_image->Done();
        m_image->Init(picture.get());
        if (m_model == PIXEL_MODEL_32F) {
            m_working = m_image;
        } else {
            picture->SetPixelModel(PIXEL_MODEL_32F);
            m_ownWorking = NewDatatype<IImage>("base", "image");
            m_ownWorking->Init(picture.get());
            m_working = m_ownWorking.get();
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CCochl::OnExecute()
{
    const bool image = m_imagePin && m_imagePin->IsLinked();
    const bool matrix = m_matrixPin && m_matrixPin->IsLinked();
    if (!image && !matrix)
        return true;
    try {
        if (m_samples->GetNumChannels() != m_channels || m_samples->GetNumSamples() != m_sampleCount) {
            NotifyWarning("Input skipped: %d channels of %d samples, the block was initialized for %d channels of %d "
                          "samples.\n",
                          m_samples->GetNumChannels(), m_samples->GetNumSamples(), m_channels, m_sampleCount);
            return true;
        }
        const TIME now = PassTime();
        const double gain = m_gain->GetValue();
        if (image)
            MakeImage(gain, now);
        if (matrix)
            MakeMatrix(gain, now);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CCochl::MakeImage(double gain, TIME now)
{
    m_image->ResetRoi();
    m_working->ResetRoi();
    auto* rows = static_cast<std::uint8_t*>(m_working->GetRoiData());
    const std::int32_t step = m_working->GetStep();
    for (std::int32_t c = 0; c < m_channels; ++c) {
        const double* samples = m_samples->GetChannelData(c);
        auto* row = reinterpret_cast<float*>(rows + static_cast<std::ptrdiff_t>(c) * step);
        std::transform(samples, samples + m_sampleCount, row, [](double x) { return static_cast<float>(x); });
    }
    if (m_working != m_image)
        m_image->ConvertPixelModel(m_working, ALGORITHM_AUTOMATIC);
    auto& arithmetic = *interface_cast<IScalarArithOpDouble>(static_cast<IDatatype*>(m_image));
    arithmetic.MaxDouble(0.0);
    arithmetic.MultiplyDouble(gain * kImageFactor);
    CopyTimeAttributes(m_image, m_input, now);
}

void CCochl::MakeMatrix(double gain, TIME now)
{
    auto& arithmetic = *interface_cast<IScalarArithOpDouble>(m_input);
    arithmetic.MaxDouble(0.0);
    arithmetic.MultiplyDouble(gain);
    auto& cells = *interface_cast<IMatrix<double>>(m_matrix);
    for (std::int32_t c = 0; c < m_channels; ++c) {
        const double* samples = m_samples->GetChannelData(c);
        std::copy(samples, samples + m_sampleCount, cells.GetRowData(c));
    }
    CopyTimeAttributes(m_matrix, m_input, now);
}

void CCochl::OnDone()
{
    m_input = nullptr;
    m_samples = nullptr;
    m_matrix = nullptr;
    m_matrixPin = nullptr;
    m_image = nullptr;
    m_imagePin = nullptr;
    m_working = nullptr;
    m_ownWorking = {};
}

}  // namespace Qev
