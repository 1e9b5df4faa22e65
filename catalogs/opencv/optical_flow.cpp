#include "catalogs/opencv/optical_flow.h"

#include <opencv2/core.hpp>

#include <algorithm>

#include "catalogs/opencv/dense_flow/dense_flow.h"
#include "catalogs/opencv/opencv_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/typed_access.h"

namespace Qev::opencv {

namespace {

constexpr const char* kInput1ID = "input_video_stream1";
constexpr const char* kInput2ID = "input_video_stream2";
constexpr const char* kDxID = "output_video_stream_dx";
constexpr const char* kDyID = "output_video_stream_dy";
constexpr const char* kAlgorithmID = "algorithm";
constexpr const char* kTemplateSizeID = "template_size";
constexpr const char* kSearchAreaID = "search_area_size";
constexpr const char* kWindowID = "win_size";
constexpr const char* kModeID = "of_type";

constexpr const char* kAlgorithmNames[COpticalFlow::kAlgorithmCount] = {
    "(HS) Horn and Schunck", "(BM) Block Matching", "(LK) Lucas and Kanade"};
constexpr const char* kModeNames[COpticalFlow::kModeCount] = {"Sequential (one input)", "Stereo (two inputs)"};

// The classic calls' settings that the block fixes.
constexpr dense_flow::HornSchunckSettings kHornSchunckSettings{1.0, 3, 0.01};
const cv::Size kMatchingShift(1, 1);

std::string TextOf(IDatatypeInitInfo* info)
{
    char* text = info->SerializeAsText();
    std::string copy = text ? text : "";
    info->FreeSerializeText(text);
    return copy;
}

IDatatypeInitInfo& InitInfoOf(IDatatype* datatype)
{
    IDatatypeInitInfo* info = datatype ? datatype->GetInitInfo() : nullptr;
    if (!info)
        throw CCastExceptionImpl();
    return *info;
}

IImage& ImageOf(IDatatype* datatype) { return *interface_cast<IImage>(datatype); }

cv::Size SizeOf(const ISize2DInt& size) { return {size.GetWidth(), size.GetHeight()}; }

}  // namespace

COpticalFlow::COpticalFlow(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kInput1ID) {}

void COpticalFlow::InitSignature()
{
    RegisterInput(pin_info(kInput1ID)
                      .name(IDS_FLOW_INPUT)
                      .description(IDS_FLOW_INPUT_DESCRIPTION)
                      .image_type()
                      .read_write(true));
    RegisterOutput(pin_info(kDxID).name(IDS_FLOW_DX).description(IDS_FLOW_DX_DESCRIPTION).image_type());
    RegisterOutput(pin_info(kDyID).name(IDS_FLOW_DY).description(IDS_FLOW_DY_DESCRIPTION).image_type());

    pin_info algorithm(kAlgorithmID);
    algorithm.name(IDS_FLOW_ALGORITHM).description(IDS_FLOW_ALGORITHM_DESCRIPTION);
    combo_layout& algorithms = algorithm.combo(kAlgorithmCount, true, true);
    for (std::int32_t item = 0; item < kAlgorithmCount; ++item)
        algorithms.item(item, kAlgorithmNames[item]);
    m_algorithm = RegisterIntParameter(algorithm, kDefaultAlgorithm);

    RegisterParameter(pin_info(kTemplateSizeID)
                          .name(IDS_FLOW_TEMPLATE_SIZE)
                          .description(IDS_FLOW_TEMPLATE_SIZE_DESCRIPTION)
                          .size2d_int_type());
    m_templateSize = GetParameterDatatype<ISize2DInt>(kTemplateSizeID);
    m_templateSize->SetValue(kDefaultTemplateSide, kDefaultTemplateSide);
    RegisterParameter(pin_info(kSearchAreaID)
                          .name(IDS_FLOW_SEARCH_AREA)
                          .description(IDS_FLOW_SEARCH_AREA_DESCRIPTION)
                          .size2d_int_type());
    m_searchArea = GetParameterDatatype<ISize2DInt>(kSearchAreaID);
    m_searchArea->SetValue(kDefaultSearchSide, kDefaultSearchSide);
    RegisterParameter(
        pin_info(kWindowID).name(IDS_FLOW_WINDOW).description(IDS_FLOW_WINDOW_DESCRIPTION).size2d_int_type());
    m_window = GetParameterDatatype<ISize2DInt>(kWindowID);
    m_window->SetValue(kDefaultWindowSide, kDefaultWindowSide);

    pin_info mode(kModeID);
    mode.name("Optical Flow Mode")
        .description("The block can compute optical flow in sequential mode, i.e., computing it between the "
                     "previous image and the current one, or in Stereo mode, i.e., computing it between a pair of "
                     "input images.")
        .run_time(false);
    combo_layout& modes = mode.combo(kModeCount, true, true);
    for (std::int32_t item = 0; item < kModeCount; ++item)
        modes.item(item, kModeNames[item]);
    m_mode = RegisterIntParameter(mode, kDefaultMode);
}

void COpticalFlow::DeclareSecondInput()
{
    RegisterInput(pin_info(kInput2ID)
                      .name(IDS_FLOW_INPUT2)
                      .description(IDS_FLOW_INPUT2_DESCRIPTION)
                      .image_type()
                      .read_write(true)
                      .required_for_initialization(false));
}

void COpticalFlow::CheckSignature()
{
    if (!GetParameterSignature(kTemplateSizeID)->IsRunTime())
        throw CLogicExceptionImpl();
    GetInputSignature(kInput1ID);
    GetOutputSignature(kDxID);
    GetOutputSignature(kDyID);
    m_algorithm = GetParameterDatatype<IInt>(kAlgorithmID);
    m_templateSize = GetParameterDatatype<ISize2DInt>(kTemplateSizeID);
    m_searchArea = GetParameterDatatype<ISize2DInt>(kSearchAreaID);
    m_window = GetParameterDatatype<ISize2DInt>(kWindowID);
    m_mode = GetParameterDatatype<IInt>(kModeID);
    if (m_mode->GetValue() == kStereo)
        GetInputSignature(kInput2ID);
}

void COpticalFlow::DoneSignature()
{
    m_algorithm = nullptr;
    m_templateSize = nullptr;
    m_searchArea = nullptr;
    m_window = nullptr;
}

void COpticalFlow::OnChangedParameter(const std::string& id)
{
    if (id != kModeID || IsInitialized())
        return;
    try {
        const bool stereo = m_mode->GetValue() == kStereo;
        const bool declared = Signature().GetInputs()->Contains(kInput2ID);
        if (stereo == declared)
            return;
        if (stereo)
            DeclareSecondInput();
        else
            RemoveInput(kInput2ID);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool COpticalFlow::OnInit()
{
    return PostingExceptions(false, [this] {
        m_firstFrame = true;
        m_input2 = nullptr;
        m_input1 = GetInputDatatype<IImage>(kInput1ID);
        m_dx = GetOutputDatatype<IImage>(kDxID);
        m_dy = GetOutputDatatype<IImage>(kDyID);
        IImageInitInfo& input = ImageInitInfoOf(m_input1);
        m_frameA = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_input1);
        m_frameB = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_input1);
        if (!m_frameA || !m_frameB)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
        m_frameA->Init(&input);
        m_frameB->Init(&input);
        const std::int32_t pixelModel = input.GetPixelModel();
        if (pixelModel != PIXEL_MODEL_8U && pixelModel != PIXEL_MODEL_32F) {
            NotifyError("Pixel model must be 8u or float");
            return false;
        }
        if (input.GetColorModel() != COLOR_MODEL_BW) {
            NotifyError("Color model must be BW");
            return false;
        }
        m_frameType = pixelModel == PIXEL_MODEL_8U ? CV_8UC1 : CV_32FC1;
        counted<IImageInitInfo> output = CopyOfImageInitInfo(m_input1);
        output->SetPixelModel(PIXEL_MODEL_32F);
        m_dx->Done();
        m_dx->Init(output.get());
        m_dy->Done();
        m_dy->Init(output.get());
        return true;
    });
}

bool COpticalFlow::OnCheck()
{
    if (m_mode->GetValue() != kStereo)
        return true;
    return PostingExceptions(false, [this] {
        m_input2 = GetInputDatatype<IImage>(kInput2ID);
        IDatatypeInitInfo& first = InitInfoOf(m_input1);
        IDatatypeInitInfo& second = InitInfoOf(m_input2);
        if (!first.IsEqual(&second)) {
            NotifyError("Input images have different init info. Input 1 is initialized as: %s, whereas input 2 is "
                        "initialized as %s ",
                        TextOf(&first).c_str(), TextOf(&second).c_str());
            return false;
        }
        return true;
    });
}

void COpticalFlow::ClearOutputs()
{
    HeaderOver(*m_dx, CV_32FC1).setTo(0.0);
    HeaderOver(*m_dy, CV_32FC1).setTo(0.0);
}

bool COpticalFlow::Compute(std::int32_t algorithm, const PixelRegion& r)
{
    IImage& a = ImageOf(m_frameA.get());
    IImage& b = ImageOf(m_frameB.get());
    const ROI_2D_INT whole{r.x, r.y, r.width, r.height};
    switch (algorithm) {
    case kHornSchunck: {
        m_dx->SetRoi(whole);
        m_dy->SetRoi(whole);
        if (r.width <= 1)
            return false;
        cv::Mat dx = HeaderOver(*m_dx, CV_32FC1, r);
        cv::Mat dy = HeaderOver(*m_dy, CV_32FC1, r);
        dense_flow::HornSchunck(HeaderOver(a, m_frameType, r), HeaderOver(b, m_frameType, r), kHornSchunckSettings,
                                dx, dy);
        return true;
    }
    case kBlockMatching: {
        const std::int32_t bw = std::min(m_templateSize->GetWidth(), r.width - 1);
        const std::int32_t bh = std::min(m_templateSize->GetHeight(), r.height - 1);
        const PixelRegion out{r.x + bw / 2, r.y + bh / 2, r.width - bw, r.height - bh};
        m_dx->SetRoi({out.x, out.y, out.width, out.height});
        m_dy->SetRoi({out.x, out.y, out.width, out.height});
        if (bw <= 0 || bh <= 0)
            return false;
        const cv::Size range(std::max(m_searchArea->GetWidth(), 0), std::max(m_searchArea->GetHeight(), 0));
        cv::Mat dx = HeaderOver(*m_dx, CV_32FC1, out);
        cv::Mat dy = HeaderOver(*m_dy, CV_32FC1, out);
        dense_flow::BlockMatching(HeaderOver(a, m_frameType, r), HeaderOver(b, m_frameType, r), {bw, bh},
                                  kMatchingShift, range, dx, dy, [this] { return IsStopRequested(); });
        return true;
    }
    case kLucasKanade: {
        m_dx->SetRoi(whole);
        m_dy->SetRoi(whole);
        const cv::Size window = SizeOf(*m_window);
        if (window.width <= 0 || window.height <= 0)
            return false;
        cv::Mat dx = HeaderOver(*m_dx, CV_32FC1, r);
        cv::Mat dy = HeaderOver(*m_dy, CV_32FC1, r);
        dense_flow::LucasKanade(HeaderOver(a, m_frameType, r), HeaderOver(b, m_frameType, r),
                                {std::min(window.width, kLargestWindowSide), std::min(window.height, kLargestWindowSide)},
                                dx, dy);
        return true;
    }
    default: return false;
    }
}

bool COpticalFlow::OnExecute()
{
    return PostingExceptions(true, [this] {
        const std::int32_t mode = m_mode->GetValue();
        if (mode == kSequential) {
            SwapDatatype(m_frameA.get(), m_frameB.get());
            SwapDatatype(m_frameB.get(), m_input1);
        } else if (mode == kStereo) {
            SwapDatatype(m_frameA.get(), m_input2);
            SwapDatatype(m_frameB.get(), m_input1);
        }
        if (m_firstFrame) {
            m_firstFrame = false;
            if (mode == kSequential)
                return true;
        }
        const PixelRegion ra = RegionOfInterest(ImageOf(m_frameA.get()));
        const PixelRegion rb = RegionOfInterest(ImageOf(m_frameB.get()));
        const cv::Rect common = cv::Rect(ra.x, ra.y, ra.width, ra.height) & cv::Rect(rb.x, rb.y, rb.width, rb.height);
        CopyTimeAttributes(m_dx, m_frameB.get());
        CopyTimeAttributes(m_dy, m_frameB.get());
        const PixelRegion region{common.x, common.y, common.width, common.height};
        if (region.IsEmpty())
            return true;
        if (!Compute(m_algorithm->GetValue(), region))
            ClearOutputs();
        return true;
    });
}

void COpticalFlow::OnDone()
{
    m_input1 = nullptr;
    m_input2 = nullptr;
    m_dx = nullptr;
    m_dy = nullptr;
    m_frameA.reset();
    m_frameB.reset();
}

}  // namespace Qev::opencv
