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

constexpr const char* kInputImage = "input_image";
constexpr const char* kOutputQom = "output_qom";
constexpr const char* kWeight = "output_qom";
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

constexpr const char* kEightBits = "The input image must have 8 bits per channel.\n";
constexpr const char* kOneChannel = "The input image must have one color channel.\n";
constexpr const char* kFrameSize = "Block Internal QOM : The input image has another size than at initialization.\n";
constexpr const char* kBlobOutside = "Block Internal QOM : The blob lies outside the input image.\n";

constexpr std::int32_t kBlackAndWhite = 0;

}  // namespace

CQuantityOfMotion::CQuantityOfMotion(const OBJECT_CREATIONCTX* context)
    : CSilhouetteMotionBlock(context, {kWeight,
                                       {"Euclidea", "Euclidea Inversa", "From Matrix", "From Matrix Inverse", "None"},
                                       "Reset the method and clear the queue of images. When reset button is pressed "
                                       "the algorithmneeds to read 'Window length' images.",
                                       "Active median filter.",
                                       "The width of median filter mask used in the method",
                                       "The height of median filter mask used in the method",
                                       "The width of median filter mask used in the method",
                                       "The height of median filter mask used in the method",
                                       "This is the matrix."})
{
}

void CQuantityOfMotion::InitSignature()
{
    DeclareBlobInput();
    RegisterInput(pin_info(kInputImage).name("Input Image").description("Input image.").image_type().required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputQom).name("Output Quantity of Motion").description(kQomDescription).double_type());
    DeclareImageOutput();
    DeclareWeightWindowThresholdReset();
    DeclareMedian();

    pin_info type(kType);
    type.name("Type")
        .description("Type of QOM. If it's set to int value then the output is the number of non zero pixels in the "
                     "output image. If it's set to double value the output is the normalization of the number of "
                     "non zero pixels according to the parameter Normalization Type.")
        .run_time(false);
    type.combo({"Int", "Double"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
    DeclareNormalisation(kNormalisation);
    m_normalisation = GetParameterDatatype<IInt>(kNormalisation);
}

void CQuantityOfMotion::CheckSignature()
{
    GetInputSignature(kInputImage);
    m_type = GetParameterDatatype<IInt>(kType);
    TakeMotionParameters();
    m_normalisation = m_type->GetValue() == kDouble ? GetParameterDatatype<IInt>(kNormalisation) : nullptr;
    GetOutputSignature(kOutputQom);
}

void CQuantityOfMotion::ClearQueues()
{
    m_images.Clear();
    m_motions.Clear();
}

void CQuantityOfMotion::OnChangedParameter(const std::string& id)
{
    if (id != kType) {
        OnMotionParameterChanged(id);
        return;
    }
    const bool isInt = m_type->GetValue() == kInt;
    if (isInt) {
        RemoveParameter(kNormalisation);
        m_normalisation = nullptr;
    }
    pin_info output(kOutputQom);
    output.name("output_qom").description(kQomChangedDescription);
    RegisterOutput(isInt ? output.int_type() : output.double_type());
    if (!isInt) {
        DeclareNormalisation(kNormalisation);
        m_normalisation = GetParameterDatatype<IInt>(kNormalisation);
    }
    FireSignatureChanged();
}

bool CQuantityOfMotion::OnInit()
{
    m_image = GetInputDatatype<IImage>(kInputImage);
    m_blob = GetInputDatatype<IBlob2D>("input_blob");
    if (!TakeMatrix(m_image->GetWidth(), m_image->GetHeight()))
        return false;
    if (m_image->GetBitsPerChannel() != 8) {
        NotifyError("%s", kEightBits);
        return false;
    }
    if (m_image->GetColorModel() != kBlackAndWhite) {
        NotifyError("%s", kOneChannel);
        return false;
    }
    if (!TakeWindow())
        return false;
    ClearQueues();
    ROI_2D_INT roi;
    m_image->GetRoi(&roi);
    m_width = roi.width;
    m_height = roi.height;

    const counted<IDatatypeInitInfo> format = CreateDatatypeInitInfoAs<IDatatypeInitInfo>(GetKernelServices(), "base",
                                                                                          "image");
    format->CopyFrom(m_image->GetInitInfo());
    InitOutputImage(format.get());
    m_outputInt = nullptr;
    m_outputDouble = nullptr;
    if (m_type->GetValue() == kDouble) {
        m_outputDouble = GetOutputDatatype<IDouble>(kOutputQom);
        m_outputDouble->Init(nullptr);
    } else {
        m_outputInt = GetOutputDatatype<IInt>(kOutputQom);
        m_outputInt->Init(nullptr);
    }
    return TakeMedianMask();
}

bool CQuantityOfMotion::OnExecute()
{
    using namespace silhouette;
    try {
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
            TellOnce(kThinBlob);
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
            FilterMedian(filtered.get(), difference.get(), roi);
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
