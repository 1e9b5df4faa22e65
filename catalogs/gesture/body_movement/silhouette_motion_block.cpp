#include "catalogs/gesture/body_movement/silhouette_motion_block.h"

#include <utility>

#include "common/primitives/copy.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputBlob = "input_blob";
constexpr const char* kMatrix = "matrix";
constexpr const char* kOutputImage = "output_image";
constexpr const char* kWindow = "window_lenght";
constexpr const char* kThreshold = "threshold";
constexpr const char* kReset = "reset";
constexpr const char* kMedian = "median";
constexpr const char* kMedianX = "median_x";
constexpr const char* kMedianY = "median_y";

constexpr const char* kMatrixSize = "Matrix and image must be the same dimension.\n";
constexpr const char* kInvalidMask = "Block Internal QOM : The mask or the anchor size are invalid.";
constexpr const char* kNoWindow = "Block Internal QOM : The window length must be at least 1.\n";

}  // namespace

CSilhouetteMotionBlock::CSilhouetteMotionBlock(const OBJECT_CREATIONCTX* context, MotionTexts texts)
    : CGestureProcessingBlock(context), m_texts(std::move(texts))
{
    ActivateOn({kInputBlob});
}

bool CSilhouetteMotionBlock::IsMedianMaskValid() const
{
    return m_maskWidth > 0 && m_maskHeight > 0 && m_maskWidth % 2 == 1 && m_maskHeight % 2 == 1;
}

bool CSilhouetteMotionBlock::UsesMatrix() const
{
    return silhouette::UsesMatrix(m_weight ? m_weight->GetValue() : kDefaultWeight);
}

void CSilhouetteMotionBlock::SetMask(std::int32_t width, std::int32_t height)
{
    m_maskWidth = width;
    m_maskHeight = height;
    m_anchorX = width / 2;
    m_anchorY = height / 2;
}

void CSilhouetteMotionBlock::DeclareBlobInput()
{
    RegisterInput(pin_info(kInputBlob)
                      .name("Input Blob")
                      .description("This is the blob extracted from the input image. Actually the block works only "
                                   "with a single blob.")
                      .blob2d_type()
                      .required(true)
                      .read_write(true));
}

void CSilhouetteMotionBlock::DeclareImageOutput()
{
    RegisterOutput(pin_info(kOutputImage)
                       .name("Output Image")
                       .description("The image represents differents beetween the first and the last image of a "
                                    "dynamic queue. The length of the queue is  expressed by the parameter 'Window "
                                    "length'")
                       .image_type());
}

void CSilhouetteMotionBlock::DeclareWeightWindowThresholdReset()
{
    pin_info weight(m_texts.weightID);
    weight.name("Weight")
        .description("The parameter represent the type of weight.\nEuclidean: the weight of pixels is the distance "
                     "from the baricenter.\nInverse Euclidean: the weight of pixels is the inverse of the distance "
                     "from the baricenter.\nFrom Matrix: weights of pixels are stored in the matrix .\nInverse From "
                     "Matrix: weight of pixels are the inverse of the matix.\nNone: There is no weight for each "
                     "pixel.")
        .run_time(false);
    weight.combo(m_texts.weightItems, true, true);
    m_weight = RegisterIntParameter(weight, kDefaultWeight);
    m_matrixPresent = false;

    pin_info window(kWindow);
    window.name("WindowLength")
        .description("The size of a dynamic queue. The queue stores images and the algorithm process the first and "
                     "the last image in the buffer.");
    window.int_domain(true).lower_bound(0, true);
    window.bounds(BOUNDED_HISTORY, limits::kMaxQueuedBuffers);
    m_windowParameter = RegisterIntParameter(window, kDefaultWindow);

    pin_info threshold(kThreshold);
    threshold.name("Threshold").description("The threshold used in the binarization of image.");
    threshold.double_domain(true).lower_bound(0.0, true);
    m_threshold = RegisterDoubleParameter(threshold, kDefaultThreshold);

    RegisterParameter(pin_info(kReset).name("Reset").description(m_texts.resetDescription).trigger_type());
}

void CSilhouetteMotionBlock::DeclareMedianSize(const char* widthText, const char* heightText)
{
    pin_info x(kMedianX);
    x.name("MedianX").description(widthText);
    x.int_domain(true).lower_bound(0, true);
    m_medianX = RegisterIntParameter(x, kDefaultMedianSize);
    pin_info y(kMedianY);
    y.name("MedianY").description(heightText);
    y.int_domain(true).lower_bound(0, true);
    m_medianY = RegisterIntParameter(y, kDefaultMedianSize);
}

void CSilhouetteMotionBlock::DeclareMedian()
{
    m_median = RegisterBoolParameter(pin_info(kMedian).name("MedianOnOff").description(m_texts.medianDescription),
                                     kDefaultMedian);
    DeclareMedianSize(m_texts.medianXDescription, m_texts.medianYDescription);
}

void CSilhouetteMotionBlock::DeclareNormalisation(const char* id)
{
    pin_info normalisation(id);
    normalisation.name("Normalization Type")
        .description("It specifies if the numeric output is normalized by the area of entire image, by the area of "
                     "the bounding rectangle or by the area of the blob.");
    normalisation.combo({"AreaofImage", "AreaofBoundingRectangle", "AreaofBlob"}, true, true);
    RegisterIntParameter(normalisation, kDefaultNormalisation);
}

void CSilhouetteMotionBlock::TakeMotionParameters()
{
    GetInputSignature(kInputBlob);
    m_weight = GetParameterDatatype<IInt>(m_texts.weightID);
    m_matrixPresent = UsesMatrix();
    if (m_matrixPresent)
        GetInputSignature(kMatrix);
    m_windowParameter = GetParameterDatatype<IInt>(kWindow);
    m_window = m_windowParameter->GetValue();
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    m_median = GetParameterDatatype<IBool>(kMedian);
    if (m_median->GetValue()) {
        m_medianX = GetParameterDatatype<IInt>(kMedianX);
        m_medianY = GetParameterDatatype<IInt>(kMedianY);
    }
    GetParameterSignature(kReset);
    GetOutputSignature(kOutputImage);
}

bool CSilhouetteMotionBlock::OnMotionParameterChanged(const std::string& id)
{
    if (id == kReset) {
        ClearQueues();
    } else if (id == kWindow) {
        // A window below 1 (which Init refuses) set while the block runs keeps
        // the queues' window: a queue of none held no image to compare.
        if (m_windowParameter->GetValue() < 1) {
            NotifyError("%s", kNoWindow);
            return true;
        }
        ClearQueues();
        m_window = m_windowParameter->GetValue();
    } else if (id == kMedianX || id == kMedianY) {
        SetMask(m_medianX->GetValue(), m_medianY->GetValue());
    } else if (id == kMedian) {
        if (m_median->GetValue()) {
            DeclareMedianSize(m_texts.medianXAgainDescription, m_texts.medianYAgainDescription);
            SetMask(kDefaultMedianSize, kDefaultMedianSize);
            if (!IsMedianMaskValid())
                throw CLogicExceptionImpl("%s", kInvalidMask);
        } else {
            RemoveParameter(kMedianX);
            RemoveParameter(kMedianY);
            m_medianX = m_medianY = nullptr;
        }
        FireSignatureChanged();
    } else if (id == m_texts.weightID) {
        if (UsesMatrix()) {
            m_matrixPresent = true;
            RegisterInput(pin_info(kMatrix).name("input_matrix").description(m_texts.matrixDescription)
                              .double_matrix_type().required(true));
        } else if (m_matrixPresent) {
            m_matrixPresent = false;
            RemoveInput(kMatrix);
        }
        FireSignatureChanged();
    } else {
        return false;
    }
    return true;
}

bool CSilhouetteMotionBlock::TakeMatrix(std::int32_t width, std::int32_t height)
{
    m_matrix = nullptr;
    if (!UsesMatrix())
        return true;
    m_matrix = interface_cast<IMatrix<double>>(GetInputDatatype<IDoubleMatrix>(kMatrix));
    if (m_matrix->GetCols() == width && m_matrix->GetRows() == height)
        return true;
    NotifyError("%s", kMatrixSize);
    return false;
}

bool CSilhouetteMotionBlock::TakeWindow()
{
    m_window = m_windowParameter->GetValue();
    if (m_window >= 1)
        return true;
    NotifyError("%s", kNoWindow);
    return false;
}

bool CSilhouetteMotionBlock::TakeMedianMask()
{
    m_told = false;
    if (!m_median->GetValue())
        return true;
    SetMask(m_medianX->GetValue(), m_medianY->GetValue());
    if (IsMedianMaskValid())
        return true;
    NotifyError("%s", kInvalidMask);
    return false;
}

void CSilhouetteMotionBlock::InitOutputImage(IDatatypeInitInfo* format)
{
    m_outputImage = GetOutputDatatype<IImage>(kOutputImage);
    m_outputImage->Done();
    m_outputImage->Init(format);
}

void CSilhouetteMotionBlock::FilterMedian(IDatatype* target, IDatatype* source, prim::Size size)
{
    silhouette::CheckPixels(prim::set<prim::u8>(0, silhouette::Pixels(target), size));
    const SIZE_2D_INT mask{m_maskWidth, m_maskHeight};
    const POINT_2D_INT anchor{m_anchorX, m_anchorY};
    interface_cast<IImage>(target)->FilterMedian(source, &mask, &anchor);
}

void CSilhouetteMotionBlock::TellOnce(const char* text)
{
    if (m_told)
        return;
    m_told = true;
    NotifyDebug("%s", text);
}

}  // namespace Qev
