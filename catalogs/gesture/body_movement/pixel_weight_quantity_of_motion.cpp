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

constexpr const char* kOutputQom = "output_qom";
constexpr const char* kWeight = "output_qom_type";
constexpr const char* kNormalisation = "normalization;";

constexpr const char* kBlobOutside = "Block Internal QOM : The blob lies outside its image.\n";
constexpr const char* kNoArea = "Block Internal QOM : The normalising area is empty: no quantity of motion.\n";

}  // namespace

CPixelWeightQOM::CPixelWeightQOM(const OBJECT_CREATIONCTX* context)
    : CSilhouetteMotionBlock(context, {kWeight,
                                       {"Euclidean", "Inverse Euclidean", "From Matrix", "Inverse From Matrix", "None"},
                                       "Reset the method and clear the queue of images. When reset button is pressed "
                                       "the algorithmneeds to read 'Window lenght' images.",
                                       "Active median filter. ",
                                       "The width of median filter mask used in the method.",
                                       "The height of median filter mask used in the method.",
                                       "The width of median filter mask used in the method",
                                       "The height of median filter mask used in the method",
                                       "This is the matrix of weights."})
{
}

void CPixelWeightQOM::InitSignature()
{
    DeclareBlobInput();
    RegisterOutput(pin_info(kOutputQom).name("Quantity of Motion").description("Value of Quantity of Motion")
                       .double_type());
    DeclareImageOutput();
    DeclareWeightWindowThresholdReset();
    DeclareNormalisation(kNormalisation);
    m_normalisation = GetParameterDatatype<IInt>(kNormalisation);
    DeclareMedian();
}

void CPixelWeightQOM::CheckSignature()
{
    TakeMotionParameters();
    m_normalisation = GetParameterDatatype<IInt>(kNormalisation);
    GetOutputSignature(kOutputQom);
}

void CPixelWeightQOM::OnChangedParameter(const std::string& id) { OnMotionParameterChanged(id); }

bool CPixelWeightQOM::OnInit()
{
    m_blob = GetInputDatatype<IBlob2D>("input_blob");
    m_blob->GetImageSize(&m_width, &m_height);
    if (!TakeMatrix(m_width, m_height) || !TakeWindow())
        return false;
    ClearQueues();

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
    InitOutputImage(format.get());
    return TakeMedianMask();
}

bool CPixelWeightQOM::OnExecute()
{
    using namespace silhouette;
    try {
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
            FilterMedian(m_outputImage, difference.get(), roi);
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
