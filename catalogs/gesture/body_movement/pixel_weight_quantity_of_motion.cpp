#include "catalogs/gesture/body_movement/pixel_weight_quantity_of_motion.h"

#include <algorithm>

#include "common/primitives/arith.h"
#include "common/primitives/copy.h"
#include "common/primitives/threshold.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kInputBlob = "input_blob";
constexpr const char* kMatrix = "matrix";
constexpr const char* kOutputQom = "output_qom";
constexpr const char* kOutputImage = "output_image";
constexpr const char* kWeight = "output_qom_type";
constexpr const char* kWindow = "window_lenght";
constexpr const char* kThreshold = "threshold";
constexpr const char* kReset = "reset";
constexpr const char* kNormalisation = "normalization;";
constexpr const char* kMedian = "median";
constexpr const char* kMedianX = "median_x";
constexpr const char* kMedianY = "median_y";

constexpr const char* kMedianXText = "The width of median filter mask used in the method.";
constexpr const char* kMedianYText = "The height of median filter mask used in the method.";
constexpr const char* kMedianXAgainText = "The width of median filter mask used in the method";
constexpr const char* kMedianYAgainText = "The height of median filter mask used in the method";

constexpr const char* kMatrixSize = "Matrix and image must be the same dimension.\n";
constexpr const char* kInvalidMask = "Block Internal QOM : The mask or the anchor size are invalid.";
constexpr const char* kNoWindow = "Block Internal QOM : The window length must be at least 1.\n";
constexpr const char* kBlobOutside = "Block Internal QOM : The blob lies outside its image.\n";
constexpr const char* kThinBlob =
    "Block Internal QOM : The blob is one pixel wide or high: the Euclidean weights cannot be measured.\n";
constexpr const char* kNoArea = "Block Internal QOM : The normalising area is empty: no quantity of motion.\n";

}  // namespace

CPixelWeightQOM::CPixelWeightQOM(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInputBlob});
}

bool CPixelWeightQOM::IsMedianMaskValid() const
{
    return m_maskWidth > 0 && m_maskHeight > 0 && m_maskWidth % 2 == 1 && m_maskHeight % 2 == 1;
}

bool CPixelWeightQOM::UsesMatrix() const
{
    return silhouette::UsesMatrix(m_weight ? m_weight->GetValue() : kDefaultWeight);
}

void CPixelWeightQOM::DeclareMedianSize(const char* widthText, const char* heightText)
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

void CPixelWeightQOM::InitSignature()
{
    RegisterInput(pin_info(kInputBlob)
                      .name("Input Blob")
                      .description("This is the blob extracted from the input image. Actually the block works only "
                                   "with a single blob.")
                      .blob2d_type()
                      .required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputQom).name("Quantity of Motion").description("Value of Quantity of Motion")
                       .double_type());
    RegisterOutput(pin_info(kOutputImage)
                       .name("Output Image")
                       .description("The image represents differents beetween the first and the last image of a "
                                    "dynamic queue. The length of the queue is  expressed by the parameter 'Window "
                                    "length'")
                       .image_type());

    pin_info weight(kWeight);
    weight.name("Weight")
        .description("The parameter represent the type of weight.\nEuclidean: the weight of pixels is the distance "
                     "from the baricenter.\nInverse Euclidean: the weight of pixels is the inverse of the distance "
                     "from the baricenter.\nFrom Matrix: weights of pixels are stored in the matrix .\nInverse From "
                     "Matrix: weight of pixels are the inverse of the matix.\nNone: There is no weight for each "
                     "pixel.")
        .run_time(false);
    weight.combo({"Euclidean", "Inverse Euclidean", "From Matrix", "Inverse From Matrix", "None"}, true, true);
    m_weight = RegisterIntParameter(weight, kDefaultWeight);

    pin_info window(kWindow);
    window.name("WindowLength")
        .description("The size of a dynamic queue. The queue stores images and the algorithm process the first and "
                     "the last image in the buffer.");
    window.int_domain(true).lower_bound(0, true);
    m_windowParameter = RegisterIntParameter(window, kDefaultWindow);

    pin_info threshold(kThreshold);
    threshold.name("Threshold").description("The threshold used in the binarization of image.");
    threshold.double_domain(true).lower_bound(0.0, true);
    m_threshold = RegisterDoubleParameter(threshold, kDefaultThreshold);

    RegisterParameter(pin_info(kReset)
                          .name("Reset")
                          .description("Reset the method and clear the queue of images. When reset button is pressed "
                                       "the algorithmneeds to read 'Window lenght' images.")
                          .trigger_type());
    pin_info normalisation(kNormalisation);
    normalisation.name("Normalization Type")
        .description("It specifies if the numeric output is normalized by the area of entire image, by the area of "
                     "the bounding rectangle or by the area of the blob.");
    normalisation.combo({"AreaofImage", "AreaofBoundingRectangle", "AreaofBlob"}, true, true);
    m_normalisation = RegisterIntParameter(normalisation, kDefaultNormalisation);
    m_median = RegisterBoolParameter(pin_info(kMedian).name("MedianOnOff").description("Active median filter. "),
                                     kDefaultMedian);
    DeclareMedianSize(kMedianXText, kMedianYText);
    m_matrixPresent = false;
}

void CPixelWeightQOM::CheckSignature()
{
    GetInputSignature(kInputBlob);
    m_weight = GetParameterDatatype<IInt>(kWeight);
    m_matrixPresent = UsesMatrix();
    if (m_matrixPresent)
        GetInputSignature(kMatrix);
    m_windowParameter = GetParameterDatatype<IInt>(kWindow);
    m_window = m_windowParameter->GetValue();
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    m_median = GetParameterDatatype<IBool>(kMedian);
    m_normalisation = GetParameterDatatype<IInt>(kNormalisation);
    if (m_median->GetValue()) {
        m_medianX = GetParameterDatatype<IInt>(kMedianX);
        m_medianY = GetParameterDatatype<IInt>(kMedianY);
    }
    GetOutputSignature(kOutputQom);
    GetOutputSignature(kOutputImage);
}

void CPixelWeightQOM::OnChangedParameter(const std::string& id)
{
    if (id == kWindow) {
        m_queue.Clear();
        m_window = m_windowParameter->GetValue();
    } else if (id == kReset) {
        m_queue.Clear();
    } else if (id == kMedianX || id == kMedianY) {
        m_maskWidth = m_medianX->GetValue();
        m_maskHeight = m_medianY->GetValue();
        m_anchorX = m_maskWidth / 2;
        m_anchorY = m_maskHeight / 2;
    } else if (id == kMedian) {
        if (m_median->GetValue()) {
            DeclareMedianSize(kMedianXAgainText, kMedianYAgainText);
            m_maskWidth = m_maskHeight = kDefaultMedianSize;
            if (!IsMedianMaskValid())
                throw CLogicExceptionImpl("%s", kInvalidMask);
            m_anchorX = m_maskWidth / 2;
            m_anchorY = m_maskHeight / 2;
        } else {
            RemoveParameter(kMedianX);
            RemoveParameter(kMedianY);
            m_medianX = m_medianY = nullptr;
        }
        FireSignatureChanged();
    } else if (id == kWeight) {
        if (UsesMatrix()) {
            m_matrixPresent = true;
            RegisterInput(pin_info(kMatrix).name("input_matrix").description("This is the matrix of weights.")
                              .double_matrix_type().required(true));
        } else if (m_matrixPresent) {
            m_matrixPresent = false;
            RemoveInput(kMatrix);
        }
        FireSignatureChanged();
    }
}

bool CPixelWeightQOM::OnInit()
{
    m_blob = GetInputDatatype<IBlob2D>(kInputBlob);
    m_blob->GetImageSize(&m_width, &m_height);
    m_matrix = nullptr;
    if (UsesMatrix()) {
        m_matrix = interface_cast<IMatrix<double>>(GetInputDatatype<IDoubleMatrix>(kMatrix));
        if (m_matrix->GetCols() != m_width || m_matrix->GetRows() != m_height) {
            NotifyError("%s", kMatrixSize);
            return false;
        }
    }
    m_window = m_windowParameter->GetValue();
    if (m_window < 1) {
        NotifyError("%s", kNoWindow);
        return false;
    }
    m_queue.Clear();

    IKernelServices* services = GetKernelServices();
    const counted<IImageInitInfo> format = CreateDatatypeInitInfoAs<IImageInitInfo>(services, "base", "image");
    format->SetColorModel(COLOR_MODEL_BW);
    format->SetPixelModel(PIXEL_MODEL_8U);
    format->SetWidth(m_width);
    format->SetHeight(m_height);
    m_silhouette = CreateDatatypeAs<IDatatype>(services, "base", "image");
    m_silhouette->Init(format.get());
    m_output = GetOutputDatatype<IDouble>(kOutputQom);
    m_output->Init(nullptr);
    m_outputImage = GetOutputDatatype<IImage>(kOutputImage);
    // The image of an earlier run gives way to one of this run's format.
    m_outputImage->Done();
    m_outputImage->Init(format.get());

    if (m_median->GetValue()) {
        m_maskWidth = m_medianX->GetValue();
        m_maskHeight = m_medianY->GetValue();
        if (!IsMedianMaskValid()) {
            NotifyError("%s", kInvalidMask);
            return false;
        }
        m_anchorX = m_maskWidth / 2;
        m_anchorY = m_maskHeight / 2;
    }
    m_told = false;
    return true;
}

void CPixelWeightQOM::TellOnce(const char* text)
{
    if (m_told)
        return;
    m_told = true;
    NotifyDebug("%s", text);
}

bool CPixelWeightQOM::OnExecute()
{
    using namespace silhouette;
    try {
        if (m_window < 1) {
            NotifyError("%s", kNoWindow);
            return true;
        }
        std::int32_t rect[4] = {};
        m_blob->GetBoundingRect(rect);
        if (rect[0] < 0 || rect[1] < 0 || rect[2] < 0 || rect[3] < 0 || rect[0] + rect[2] > m_width ||
            rect[1] + rect[3] > m_height) {
            NotifyError("%s", kBlobOutside);
            return true;
        }
        if (m_queue.Count() != 0)
            std::copy(std::begin(m_current), std::end(m_current), m_previous);
        std::copy(std::begin(rect), std::end(rect), m_current);

        const prim::Size roi{m_width, m_height};
        IKernelServices* services = GetKernelServices();
        const prim::View<prim::u8> silhouette = Pixels(m_silhouette.get());
        CheckPixels(prim::set<prim::u8>(0, silhouette, roi));
        if (rect[2] > 0 && rect[3] > 0)
            CheckPixels(prim::copy<prim::u8, prim::Ch::C1>({m_blob->GetData(), m_blob->GetStep()},
                                                          silhouette.at(rect[0], rect[1]), {rect[2], rect[3]}));
        m_queue.Push(services, m_silhouette.get(), roi, m_window, m_silhouette.get());
        if (m_queue.Count() == 1)
            return true;

        Weighting weighting;
        if (!WeightBlob(*m_blob, m_weight->GetValue(), m_matrix, &weighting)) {
            TellOnce(kThinBlob);
            return true;
        }
        std::int32_t area = 0;
        switch (m_normalisation->GetValue()) {
        case kAreaOfImage:
            area = m_width * m_height;
            break;
        case kAreaOfRectangle:
            area = rect[2] * rect[3];
            break;
        default:
            m_blob->CountPixels();
            area = m_blob->GetPixelCount();
            break;
        }
        if (area <= 0) {
            TellOnce(kNoArea);
            return true;
        }

        // Where the old silhouette was and the new one is not, at half
        // intensity (the difference saturates at 0).
        const counted<IDatatype> difference = NewDatatypeLike(services, m_silhouette.get());
        const prim::View<prim::u8> motion = Pixels(difference.get());
        CheckPixels(prim::sub<prim::u8, prim::Ch::C1>(Pixels(m_queue.Oldest()), Pixels(m_queue.Newest()), motion,
                                                     roi, 1));
        const prim::u8 t = ThresholdLevel(m_threshold->GetValue());
        const prim::u8 low = 0, high = 255;
        const prim::View<prim::u8> output = Pixels(m_outputImage);
        if (m_median->GetValue()) {
            CheckPixels(prim::threshold_lt_val_gt_val<prim::u8, prim::Ch::C1>(&t, &low, &t, &high, motion, roi));
            CheckPixels(prim::set<prim::u8>(0, output, roi));
            const SIZE_2D_INT size{m_maskWidth, m_maskHeight};
            const POINT_2D_INT anchor{m_anchorX, m_anchorY};
            m_outputImage->FilterMedian(difference.get(), &size, &anchor);
        } else {
            CheckPixels(prim::threshold_lt_val_gt_val<prim::u8>(motion, output, roi, t, low, t, high));
        }
        Stamp(m_outputImage);

        const std::int32_t left = std::min(m_previous[0], m_current[0]);
        const std::int32_t top = std::min(m_previous[1], m_current[1]);
        const std::int32_t region[4] = {left, top,
                                        std::max(m_previous[0] + m_previous[2], m_current[0] + m_current[2]) - left,
                                        std::max(m_previous[1] + m_previous[3], m_current[1] + m_current[3]) - top};
        m_output->SetValue(WeightedSum(output, region, weighting) / static_cast<double>(area));
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CPixelWeightQOM::OnDone()
{
    m_queue.Clear();
    m_silhouette = counted<IDatatype>();
    m_blob = nullptr;
    m_outputImage = nullptr;
    m_output = nullptr;
    m_matrix = nullptr;
}

}  // namespace Qev
