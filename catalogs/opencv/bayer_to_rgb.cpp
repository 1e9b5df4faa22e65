#include "catalogs/opencv/bayer_to_rgb.h"

#include <opencv2/imgproc.hpp>

#include "catalogs/opencv/image_headers.h"
#include "sdk/block_limits.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

namespace Qev::opencv {

namespace {

// The input and the output share their id.
constexpr const char* kImageID = "input_image";
constexpr const char* kTypeID = "type";

}  // namespace

CBayer2RGB::CBayer2RGB(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kImageID) {}

void CBayer2RGB::InitSignature()
{
    RegisterInput(pin_info(kImageID).name("Image").description("Input image").image_type());
    RegisterOutput(pin_info(kImageID).name("Image").description("Output image").image_type());
    m_layoutType = RegisterIntParameter(
        pin_info(kTypeID).name("Type Sensor CCD/CMOS").description("Type Sensor CCD/CMOS"), kDefaultType);
}

void CBayer2RGB::CheckSignature()
{
    GetInputSignature(kImageID);
    GetOutputSignature(kImageID);
    m_layoutType = GetParameterDatatype<IInt>(kTypeID);
}

bool CBayer2RGB::OnInit()
{
    return PostingExceptions(false, [this] {
        m_input = GetInputDatatype<IImage>(kImageID);
        // A mosaic is one channel of 8 bits: another image is refused here,
        // where OpenCV's assertion failed at every frame.
        if (m_input->GetChannelCount() != 1 || m_input->GetPixelModel() != PIXEL_MODEL_8U) {
            NotifyError("The image is %s of %s samples: a Bayer mosaic is one channel of 8 bits (BW)",
                        ColorModelName(m_input->GetColorModel()).c_str(),
                        PixelModelName(m_input->GetPixelModel()).c_str());
            return false;
        }
        m_output = GetOutputDatatype<IImage>(kImageID);
        counted<IImageInitInfo> info = CopyOfImageInitInfo(m_input);
        info->SetColorModel(COLOR_MODEL_BGR);
        m_output->Done();
        m_output->Init(info.get());
        m_inputType = CV_MAKETYPE(CV_8U, m_input->GetChannelCount());
        m_outputType = CV_MAKETYPE(CV_8U, m_output->GetChannelCount());
        return true;
    });
}

bool CBayer2RGB::OnExecute()
{
    return PostingExceptions(true, [this] {
        const cv::Mat in = HeaderOver(*m_input, m_inputType);
        cv::Mat out = HeaderOver(*m_output, m_outputType);
        const void* pixels = out.data;
        // A type past int's range from the first code is no code OpenCV
        // knows either: it refuses -1 as it refuses any other.
        int code = -1;
        if (!limits::CheckedAdd(kFirstBayerCode, int{m_layoutType->GetValue()}, code))
            code = -1;
        cv::cvtColor(in, out, code);
        RequireWrittenInPlace(out, pixels, "The colour conversion");
        StampWithClock(m_output);
        return true;
    });
}

void CBayer2RGB::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev::opencv
