#include "catalogs/gesture/body_movement/quantity_of_motion.h"

#include <cmath>

#include "common/primitives/arith.h"
#include "common/primitives/copy.h"
#include "common/primitives/logic.h"
#include "common/primitives/threshold.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kInputBlob = "input_blob";
constexpr const char* kInputImage = "input_image";
constexpr const char* kMatrix = "matrix";
constexpr const char* kOutputQom = "output_qom";
constexpr const char* kOutputImage = "output_image";
constexpr const char* kWeight = "output_qom";
constexpr const char* kWindow = "window_lenght";
constexpr const char* kThreshold = "threshold";
constexpr const char* kReset = "reset";
constexpr const char* kMedian = "median";
constexpr const char* kMedianX = "median_x";
constexpr const char* kMedianY = "median_y";
constexpr const char* kType = "output_qom_type";
constexpr const char* kNormalisation = "norm_qom";

constexpr const char* kQomDescription =
    "Internal Quantity of Motion. The output represents the number of nonzero pixels of QOM image. If the parameter "
    "'type' is set to int, then the output is the number of pixels. If it is set to double the output is normalized "
    "according to 'Normalization Type' parameter";
constexpr const char* kQomChangedDescription =
    "Quantity of internal motion. The output represents the number of nonzero pixels of QOM image. If the parameter "
    "'type' is set to int, then the output is the number of pixels. If it is set to double the output is normalized "
    "according to 'Normalization Type' parameter";

constexpr const char* kMatrixSize = "Matrix and image must be the same dimension.\n";
constexpr const char* kEightBits = "The input image must have 8 bits per channel.\n";
constexpr const char* kOneChannel = "The input image must have one color channel.\n";
constexpr const char* kInvalidMask = "Block Internal QOM : The mask or the anchor size are invalid.";
constexpr const char* kNoWindow = "Block Internal QOM : The window length must be at least 1.\n";
constexpr const char* kFrameSize = "Block Internal QOM : The input image has another size than at initialization.\n";
constexpr const char* kBlobOutside = "Block Internal QOM : The blob lies outside the input image.\n";
constexpr const char* kThinBlob =
    "Block Internal QOM : The blob is one pixel wide or high: the Euclidean weights cannot be measured.\n";

constexpr std::int32_t kBlackAndWhite = 0;

}  // namespace

CQuantityOfMotion::CQuantityOfMotion(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInputBlob});
}

bool CQuantityOfMotion::IsMedianMaskValid() const
{
    return m_maskWidth > 0 && m_maskHeight > 0 && m_maskWidth % 2 == 1 && m_maskHeight % 2 == 1;
}

bool CQuantityOfMotion::UsesMatrix() const
{
    return silhouette::UsesMatrix(m_weight ? m_weight->GetValue() : kDefaultWeight);
}

void CQuantityOfMotion::DeclareMatrixInput()
{
    RegisterInput(pin_info(kMatrix).name("input_matrix").description("This is the matrix.").double_matrix_type()
                      .required(true));
}

void CQuantityOfMotion::DeclareMedianSize()
{
    pin_info x(kMedianX);
    x.name("MedianX").description("The width of median filter mask used in the method");
    x.int_domain(true).lower_bound(0, true);
    m_medianX = RegisterIntParameter(x, kDefaultMedianSize);
    pin_info y(kMedianY);
    y.name("MedianY").description("The height of median filter mask used in the method");
    y.int_domain(true).lower_bound(0, true);
    m_medianY = RegisterIntParameter(y, kDefaultMedianSize);
}

void CQuantityOfMotion::DeclareNormalisation()
{
    pin_info normalisation(kNormalisation);
    normalisation.name("Normalization Type")
        .description("It specifies if the numeric output is normalized by the area of entire image, by the area of "
                     "the bounding rectangle or by the area of the blob.");
    normalisation.combo({"AreaofImage", "AreaofBoundingRectangle", "AreaofBlob"}, true, true);
    m_normalisation = RegisterIntParameter(normalisation, kDefaultNormalisation);
}

void CQuantityOfMotion::InitSignature()
{
    RegisterInput(pin_info(kInputBlob)
                      .name("Input Blob")
                      .description("This is the blob extracted from the input image. Actually the block works only "
                                   "with a single blob.")
                      .blob2d_type()
                      .required(true)
                      .read_write(true));
    RegisterInput(pin_info(kInputImage).name("Input Image").description("Input image.").image_type().required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputQom).name("Output Quantity of Motion").description(kQomDescription).double_type());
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
    weight.combo({"Euclidea", "Euclidea Inversa", "From Matrix", "From Matrix Inverse", "None"}, true, true);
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
                                       "the algorithmneeds to read 'Window length' images.")
                          .trigger_type());
    m_median = RegisterBoolParameter(pin_info(kMedian).name("MedianOnOff").description("Active median filter."),
                                     kDefaultMedian);
    DeclareMedianSize();

    pin_info type(kType);
    type.name("Type")
        .description("Type of QOM. If it's set to int value then the output is the number of non zero pixels in the "
                     "output image. If it's set to double value the output is the normalization of the number of "
                     "non zero pixels according to the parameter Normalization Type.")
        .run_time(false);
    type.combo({"Int", "Double"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
    DeclareNormalisation();
    m_matrixPresent = false;
}

void CQuantityOfMotion::CheckSignature()
{
    GetInputSignature(kInputBlob);
    GetInputSignature(kInputImage);
    m_type = GetParameterDatatype<IInt>(kType);
    m_weight = GetParameterDatatype<IInt>(kWeight);
    m_matrixPresent = UsesMatrix();
    if (m_matrixPresent)
        GetInputSignature(kMatrix);
    m_windowParameter = GetParameterDatatype<IInt>(kWindow);
    m_window = m_windowParameter->GetValue();
    m_median = GetParameterDatatype<IBool>(kMedian);
    if (m_median->GetValue()) {
        m_medianX = GetParameterDatatype<IInt>(kMedianX);
        m_medianY = GetParameterDatatype<IInt>(kMedianY);
    }
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    if (m_type->GetValue() == kDouble)
        m_normalisation = GetParameterDatatype<IInt>(kNormalisation);
    GetOutputSignature(kOutputQom);
    GetOutputSignature(kOutputImage);
}

void CQuantityOfMotion::ClearQueues()
{
    m_images.Clear();
    m_motions.Clear();
}

void CQuantityOfMotion::OnChangedParameter(const std::string& id)
{
    if (id == kType) {
        const bool isInt = m_type->GetValue() == kInt;
        if (isInt) {
            RemoveParameter(kNormalisation);
            m_normalisation = nullptr;
        }
        pin_info output(kOutputQom);
        output.name("output_qom").description(kQomChangedDescription);
        RegisterOutput(isInt ? output.int_type() : output.double_type());
        if (!isInt)
            DeclareNormalisation();
        FireSignatureChanged();
    } else if (id == kReset) {
        ClearQueues();
    } else if (id == kWindow) {
        ClearQueues();
        m_window = m_windowParameter->GetValue();
    } else if (id == kMedianX || id == kMedianY) {
        m_maskWidth = m_medianX->GetValue();
        m_maskHeight = m_medianY->GetValue();
        m_anchorX = m_maskWidth / 2;
        m_anchorY = m_maskHeight / 2;
    } else if (id == kMedian) {
        if (m_median->GetValue()) {
            DeclareMedianSize();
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
            DeclareMatrixInput();
        } else if (m_matrixPresent) {
            m_matrixPresent = false;
            RemoveInput(kMatrix);
        }
        FireSignatureChanged();
    }
}

bool CQuantityOfMotion::OnInit()
{
    m_image = GetInputDatatype<IImage>(kInputImage);
    m_blob = GetInputDatatype<IBlob2D>(kInputBlob);
    m_matrix = nullptr;
    if (UsesMatrix()) {
        m_matrix = interface_cast<IMatrix<double>>(GetInputDatatype<IDoubleMatrix>(kMatrix));
        if (m_matrix->GetCols() != m_image->GetWidth() || m_matrix->GetRows() != m_image->GetHeight()) {
            NotifyError("%s", kMatrixSize);
            return false;
        }
    }
    if (m_image->GetBitsPerChannel() != 8) {
        NotifyError("%s", kEightBits);
        return false;
    }
    if (m_image->GetColorModel() != kBlackAndWhite) {
        NotifyError("%s", kOneChannel);
        return false;
    }
    m_window = m_windowParameter->GetValue();
    if (m_window < 1) {
        NotifyError("%s", kNoWindow);
        return false;
    }
    ClearQueues();
    ROI_2D_INT roi;
    m_image->GetRoi(&roi);
    m_width = roi.width;
    m_height = roi.height;

    const counted<IDatatypeInitInfo> format = CreateDatatypeInitInfoAs<IDatatypeInitInfo>(GetKernelServices(), "base",
                                                                                          "image");
    format->CopyFrom(m_image->GetInitInfo());
    m_outputImage = GetOutputDatatype<IImage>(kOutputImage);
    // The image of an earlier run gives way to one of this run's format.
    m_outputImage->Done();
    m_outputImage->Init(format.get());
    m_outputInt = nullptr;
    m_outputDouble = nullptr;
    if (m_type->GetValue() == kDouble) {
        m_outputDouble = GetOutputDatatype<IDouble>(kOutputQom);
        m_outputDouble->Init(nullptr);
    } else {
        m_outputInt = GetOutputDatatype<IInt>(kOutputQom);
        m_outputInt->Init(nullptr);
    }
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
    m_thinBlobTold = false;
    return true;
}

bool CQuantityOfMotion::OnExecute()
{
    using namespace silhouette;
    try {
        if (m_window < 1) {
            NotifyError("%s", kNoWindow);
            return true;
        }
        if (m_image->GetWidth() < m_width || m_image->GetHeight() < m_height ||
            m_image->GetWidth() != m_outputImage->GetWidth() || m_image->GetHeight() != m_outputImage->GetHeight()) {
            NotifyError("%s", kFrameSize);
            return true;
        }
        std::int32_t rect[4] = {};
        m_blob->GetBoundingRect(rect);
        if (rect[0] < 0 || rect[1] < 0 || rect[2] < 0 || rect[3] < 0 || rect[0] + rect[2] > m_width ||
            rect[1] + rect[3] > m_height) {
            NotifyError("%s", kBlobOutside);
            return true;
        }
        const prim::Size roi{m_width, m_height};
        IKernelServices* services = GetKernelServices();

        m_images.Push(services, m_image, roi, m_window, m_image);
        if (m_images.Count() < m_windowParameter->GetValue())
            return true;
        Weighting weighting;
        if (!WeightBlob(*m_blob, m_weight->GetValue(), m_matrix, &weighting)) {
            if (!m_thinBlobTold) {
                m_thinBlobTold = true;
                NotifyDebug("%s", kThinBlob);
            }
            return true;
        }

        const counted<IDatatype> difference = NewDatatypeLike(services, m_image);
        prim::View<prim::u8> motion = Pixels(difference.get());
        CheckPixels(prim::abs_diff<prim::u8, prim::Ch::C1>(Pixels(m_images.Newest()), Pixels(m_images.Oldest()),
                                                          motion, roi));

        const counted<IDatatype> silhouette = NewDatatypeLike(services, m_image);
        const prim::View<prim::u8> mask = Pixels(silhouette.get());
        CheckPixels(prim::set<prim::u8>(0, mask, roi));
        if (rect[2] > 0 && rect[3] > 0)
            CheckPixels(prim::copy<prim::u8, prim::Ch::C1>({m_blob->GetData(), m_blob->GetStep()},
                                                          mask.at(rect[0], rect[1]), {rect[2], rect[3]}));
        CheckPixels(prim::bit_and<prim::u8, prim::Ch::C1>(mask, motion, roi));

        const prim::u8 t = ThresholdLevel(m_threshold->GetValue());
        const prim::u8 low = 0, high = 255;
        CheckPixels(prim::threshold_lt_val_gt_val<prim::u8, prim::Ch::C1>(&t, &low, &t, &high, motion, roi));

        // The motion image joins the queue (its pixels with it); the averaging
        // starts from what it was swapped with.
        m_motions.Push(services, m_image, roi, m_window, difference.get());
        motion = Pixels(difference.get());
        for (const counted<IDatatype>& earlier : m_motions.Images())
            CheckPixels(prim::add<prim::u8, prim::Ch::C1>(Pixels(earlier.get()), motion, roi, 1));

        const prim::View<prim::u8> output = Pixels(m_outputImage);
        if (m_median->GetValue()) {
            const counted<IDatatype> filtered = NewDatatypeLike(services, m_image);
            CheckPixels(prim::set<prim::u8>(0, Pixels(filtered.get()), roi));
            const SIZE_2D_INT size{m_maskWidth, m_maskHeight};
            const POINT_2D_INT anchor{m_anchorX, m_anchorY};
            interface_cast<IImage>(filtered.get())->FilterMedian(difference.get(), &size, &anchor);
            CheckPixels(prim::bit_and<prim::u8, prim::Ch::C1>(Pixels(filtered.get()), mask, output, roi));
        } else {
            CheckPixels(prim::bit_and<prim::u8, prim::Ch::C1>(motion, mask, output, roi));
        }
        Stamp(m_outputImage);

        const double sum = WeightedSum(output, rect, weighting);
        if (m_outputInt) {
            m_outputInt->SetValue(static_cast<std::int32_t>(std::trunc(sum)));
            Stamp(m_outputInt);
        } else {
            double value = 0.0;
            if (sum != 0.0) {
                std::int32_t area = 0;
                switch (m_normalisation ? m_normalisation->GetValue() : kDefaultNormalisation) {
                case kAreaOfImage:
                    area = m_image->GetWidth() * m_image->GetHeight();
                    break;
                case kAreaOfRectangle:
                    area = rect[2] * rect[3];
                    break;
                default:
                    m_blob->CountPixels();
                    area = m_blob->GetPixelCount();
                    break;
                }
                value = sum / static_cast<double>(area);
            }
            m_outputDouble->SetValue(value);
            Stamp(m_outputDouble);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CQuantityOfMotion::OnDone()
{
    ClearQueues();
    m_blob = nullptr;
    m_image = nullptr;
    m_outputImage = nullptr;
    m_outputInt = nullptr;
    m_outputDouble = nullptr;
    m_matrix = nullptr;
}

}  // namespace Qev
