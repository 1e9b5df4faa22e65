#include "catalogs/gesture/body_movement/quantity_of_motion.h"

#include <cmath>

#include "common/primitives/arith.h"
#include "common/primitives/copy.h"
#include "common/primitives/logic.h"
#include "common/primitives/threshold.h"
#include "kernel/objects/datatype_helpers.h"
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
constexpr double kPositionGuard = 1e-9;

IImage& Image(IDatatype* datatype) { return *interface_cast<IImage>(datatype); }

prim::View<prim::u8> Pixels(IDatatype* datatype)
{
    IImage& image = Image(datatype);
    return {static_cast<prim::u8*>(image.GetBuffer()), image.GetStep()};
}

void CheckPixels(prim::Status status)
{
    if (status != prim::Status::Ok)
        throw CLogicExceptionImpl("%s", prim::status_text(status));
}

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
    const std::int32_t weight = m_weight ? m_weight->GetValue() : kDefaultWeight;
    return weight == kFromMatrix || weight == kFromMatrixInverse;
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
    m_imageCount = 0;
    m_motionCount = 0;
    m_images.clear();
    m_motions.clear();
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

void CQuantityOfMotion::Enqueue(std::deque<counted<IDatatype>>& queue, std::int32_t& count, IDatatype* taken)
{
    counted<IDatatype> slot;
    if (count < m_window || queue.empty()) {
        ++count;
        // A new slot starts black, so that the motion images still missing
        // while the queue fills weigh as no motion.
        slot = NewDatatypeLike(GetKernelServices(), m_image);
        CheckPixels(prim::set<prim::u8>(0, Pixels(slot.get()), {m_width, m_height}));
    } else {
        slot = queue.back();
        queue.pop_back();
    }
    SwapDatatype(slot.get(), taken);
    queue.push_front(slot);
    while (static_cast<std::int32_t>(queue.size()) > m_window)
        queue.pop_back();
}

bool CQuantityOfMotion::WeightedCount(IImage* motion, double* sum)
{
    std::int32_t rect[4] = {};
    m_blob->GetBoundingRect(rect);
    const std::int32_t x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    const std::int32_t weight = m_weight->GetValue();
    double cx = 0.0, cy = 0.0;
    if (weight == kEuclidean || weight == kInverseEuclidean) {
        if (w / 2 == 0 || h / 2 == 0)
            return false;
        double nx = 0.0, ny = 0.0;
        m_blob->GetCentroidNormalized(&nx, &ny);
        std::int32_t frameWidth = 0, frameHeight = 0;
        m_blob->GetImageSize(&frameWidth, &frameHeight);
        // Back in frame pixels; the guard keeps a whole position whole.
        cx = std::trunc(nx * frameWidth + kPositionGuard);
        cy = std::trunc(ny * frameHeight + kPositionGuard);
    }
    const prim::View<prim::u8> pixels = Pixels(motion);
    *sum = 0.0;
    for (std::int32_t j = 0; j < h; ++j) {
        const prim::u8* row = pixels.row(y + j) + x;
        for (std::int32_t i = 0; i < w; ++i) {
            if (row[i] == 0)
                continue;
            switch (weight) {
            case kEuclidean:
            case kInverseEuclidean: {
                double dx = (x + i - cx) / (w / 2);
                double dy = (y + j - cy) / (h / 2);
                if (dx == 0.0 && dy == 0.0)
                    dx = dy = 1.0;
                const double distance = std::sqrt(dx * dx + dy * dy);
                *sum += weight == kEuclidean ? distance : 1.0 / distance;
                break;
            }
            case kFromMatrix:
                *sum += m_matrix->GetData()[std::ptrdiff_t(y + j) * m_matrix->GetCols() + x + i];
                break;
            case kFromMatrixInverse:
                *sum += 1.0 / m_matrix->GetData()[std::ptrdiff_t(y + j) * m_matrix->GetCols() + x + i];
                break;
            default:
                *sum += 1.0;
                break;
            }
        }
    }
    return true;
}

bool CQuantityOfMotion::OnExecute()
{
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

        Enqueue(m_images, m_imageCount, m_image);
        if (m_imageCount < m_windowParameter->GetValue())
            return true;
        IDatatype* newest = m_images.front().get();
        IDatatype* oldest = m_images.back().get();

        const counted<IDatatype> difference = NewDatatypeLike(GetKernelServices(), m_image);
        CheckPixels(prim::abs_diff<prim::u8, prim::Ch::C1>(Pixels(newest), Pixels(oldest), Pixels(difference.get()), roi));

        const counted<IDatatype> silhouette = NewDatatypeLike(GetKernelServices(), m_image);
        const prim::View<prim::u8> mask = Pixels(silhouette.get());
        CheckPixels(prim::set<prim::u8>(0, mask, roi));
        if (rect[2] > 0 && rect[3] > 0)
            CheckPixels(prim::copy<prim::u8, prim::Ch::C1>({m_blob->GetData(), m_blob->GetStep()}, mask.at(rect[0], rect[1]),
                                                     {rect[2], rect[3]}));
        CheckPixels(prim::bit_and<prim::u8, prim::Ch::C1>(mask, Pixels(difference.get()), roi));

        const auto t = static_cast<prim::u8>(static_cast<std::int64_t>(m_threshold->GetValue()) & 0xFF);
        const prim::u8 low = 0, high = 255;
        CheckPixels(prim::threshold_lt_val_gt_val<prim::u8, prim::Ch::C1>(&t, &low, &t, &high, Pixels(difference.get()),
                                                                     roi));

        Enqueue(m_motions, m_motionCount, difference.get());
        for (const counted<IDatatype>& motion : m_motions)
            CheckPixels(prim::add<prim::u8, prim::Ch::C1>(Pixels(motion.get()), Pixels(difference.get()), roi, 1));

        if (m_median->GetValue()) {
            const counted<IDatatype> filtered = NewDatatypeLike(GetKernelServices(), m_image);
            CheckPixels(prim::set<prim::u8>(0, Pixels(filtered.get()), roi));
            const SIZE_2D_INT size{m_maskWidth, m_maskHeight};
            const POINT_2D_INT anchor{m_anchorX, m_anchorY};
            Image(filtered.get()).FilterMedian(difference.get(), &size, &anchor);
            CheckPixels(prim::bit_and<prim::u8, prim::Ch::C1>(Pixels(filtered.get()), mask, Pixels(m_outputImage), roi));
        } else {
            CheckPixels(prim::bit_and<prim::u8, prim::Ch::C1>(Pixels(difference.get()), mask, Pixels(m_outputImage), roi));
        }
        Stamp(m_outputImage);

        double sum = 0.0;
        if (!WeightedCount(m_outputImage, &sum)) {
            if (!m_thinBlobTold) {
                m_thinBlobTold = true;
                NotifyDebug("%s", kThinBlob);
            }
            return true;
        }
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
