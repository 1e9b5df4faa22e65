#include "catalogs/imaging/motion/video_gram.h"

#include <algorithm>
#include <cstring>

#include "kernel/objects/sdk_utilities.h"
#include "sdk/block_limits.h"

using namespace Qev;

namespace {

constexpr const char* kInputID = "video_image";
constexpr const char* kOutputID = "video_gram";
constexpr const char* kLengthID = "length";
constexpr const char* kModeID = "mode";
constexpr const char* kDirectionID = "direction";
constexpr const char* kEndOfImageModeID = "end_of_image_mode";

constexpr const char* kNot8uMessage = "The block currently supports only 8u images\n";
constexpr const char* kChannelsMessage = "The block currently supports only images with 1, 3, or 4 channels\n";
constexpr const char* kPlanarMessage =
    "The block does not support planar images (I420, YV12): their samples are not interleaved\n";
constexpr const char* kSizeChangedMessage =
    "The input image is %d x %d pixels instead of %d x %d as at the start: the frame is ignored\n";

}  // namespace

// ---- The calculators ----------------------------------------------------------------------

CVideoGram::VideoGram::VideoGram(IImage* source, IImage* destination) : m_source(source), m_destination(destination)
{
    m_source->GetSize(&m_sourceWidth, &m_sourceHeight);
    m_destination->GetSize(&m_destinationWidth, &m_destinationHeight);
}

std::int32_t CVideoGram::VideoGram::Advance(std::int32_t lines)
{
    if (direction == kBackwards) {
        if (--position < 0)
            position = lines - 1;
        return position;
    }
    const std::int32_t written = position;
    if (++position >= lines)
        position = 0;
    return written;
}

template <class Pixel, class Sum, int MODE, int CHANNELS>
class CVideoGram::VideoGramCalc final : public CVideoGram::VideoGram {
public:
    VideoGramCalc(IImage* source, IImage* destination) : VideoGram(source, destination)
    {
        const std::size_t lines = static_cast<std::size_t>(MODE == kHorizontal ? m_sourceHeight : m_sourceWidth);
        for (int c = 0; c < CHANNELS; ++c)
            m_sums[c].assign(lines, 0);
        if constexpr (MODE == kHorizontal)
            m_interleaved.assign(lines * CHANNELS, 0);
        else
            m_interleaved.assign(static_cast<std::size_t>(m_sourceWidth) * CHANNELS, 0);
    }

    void Compute() override
    {
        const auto* src = static_cast<const Pixel*>(dynamic_cast<IMemoryBuffer&>(*m_source).GetBuffer());
        const std::ptrdiff_t srcStep = m_source->GetStep();
        auto* dst = static_cast<Pixel*>(dynamic_cast<IMemoryBuffer&>(*m_destination).GetBuffer());
        const std::ptrdiff_t dstStep = m_destination->GetStep();
        Sum* sums = m_interleaved.data();
        std::size_t lines = 0;
        if constexpr (MODE == kHorizontal) {
            // One sum per row and channel: the row added a block of kBlock
            // pixels at a time into as many sums per channel (one add per
            // sample, side by side), which then make the channel's sum.
            lines = static_cast<std::size_t>(m_sourceHeight);
            constexpr std::int32_t kBlock = 16;
            constexpr std::int32_t kSamples = kBlock * CHANNELS;
            const std::int32_t blocks = m_sourceWidth / kBlock;
            for (std::int32_t y = 0; y < m_sourceHeight; ++y) {
                const Pixel* row = reinterpret_cast<const Pixel*>(reinterpret_cast<const char*>(src) + y * srcStep);
                Sum partial[kSamples] = {};
                for (std::int32_t b = 0; b < blocks; ++b) {
                    const Pixel* block = row + b * kSamples;
                    for (std::int32_t i = 0; i < kSamples; ++i)
                        partial[i] += block[i];
                }
                Sum s[CHANNELS] = {};
                for (std::int32_t i = 0; i < kSamples; ++i)
                    s[i % CHANNELS] += partial[i];
                for (std::int32_t x = blocks * kBlock; x < m_sourceWidth; ++x)
                    for (int c = 0; c < CHANNELS; ++c)
                        s[c] += row[x * CHANNELS + c];
                for (int c = 0; c < CHANNELS; ++c)
                    sums[static_cast<std::size_t>(y) * CHANNELS + c] = s[c];
            }
        } else {
            // One sum per column and channel: the rows added sample by sample.
            lines = static_cast<std::size_t>(m_sourceWidth);
            const std::size_t samples = lines * CHANNELS;
            std::fill(sums, sums + samples, Sum{0});
            for (std::int32_t y = 0; y < m_sourceHeight; ++y) {
                const Pixel* row = reinterpret_cast<const Pixel*>(reinterpret_cast<const char*>(src) + y * srcStep);
                for (std::size_t i = 0; i < samples; ++i)
                    sums[i] += row[i];
            }
        }
        Sum largest[CHANNELS] = {};
        for (std::size_t i = 0; i < lines; ++i)
            for (int c = 0; c < CHANNELS; ++c) {
                m_sums[c][i] = sums[i * CHANNELS + c];
                largest[c] = std::max(largest[c], sums[i * CHANNELS + c]);
            }
        for (int c = 0; c < CHANNELS; ++c)
            if (largest[c] == 0)
                largest[c] = 1;

        const std::int32_t line = Advance(MODE == kHorizontal ? m_destinationWidth : m_destinationHeight);
        if constexpr (MODE == kHorizontal) {
            Pixel* column = dst + static_cast<std::ptrdiff_t>(line) * CHANNELS;
            for (std::size_t i = 0; i < lines; ++i) {
                Pixel* px = reinterpret_cast<Pixel*>(reinterpret_cast<char*>(column) + static_cast<std::ptrdiff_t>(i) * dstStep);
                for (int c = 0; c < CHANNELS; ++c)
                    px[c] = static_cast<Pixel>(sums[i * CHANNELS + c] * 255 / largest[c]);
            }
        } else {
            Pixel* row = reinterpret_cast<Pixel*>(reinterpret_cast<char*>(dst) + static_cast<std::ptrdiff_t>(line) * dstStep);
            for (std::size_t i = 0; i < lines; ++i)
                for (int c = 0; c < CHANNELS; ++c)
                    row[i * CHANNELS + c] = static_cast<Pixel>(sums[i * CHANNELS + c] * 255 / largest[c]);
        }
    }

private:
    std::vector<Sum> m_interleaved;  // the sums of this frame, channel after channel for each line
};

// ---- The block ------------------------------------------------------------------------------

CVideoGram::CVideoGram(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

CVideoGram::~CVideoGram() = default;

void CVideoGram::InitSignature()
{
    m_length = RegisterIntParameter(pin_info(kLengthID).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength)
                                        .name("length")
                                        .description("Number of frames needed to build a full motiongram")
                                        .run_time(false),
                                    kDefaultLength);
    pin_info mode(kModeID);
    mode.name("Mode").description("Specifies whether the videogram is horizontal or vertical").run_time(false);
    mode.combo(2, true, true).item(0, "Horizontal").item(1, "Vertical");
    m_mode = RegisterIntParameter(mode, kHorizontal);
    pin_info direction(kDirectionID);
    direction.name("Direction").description(
        "Specifies whether the videogram is computed from left to right or viceversa");
    direction.combo(2, true, true).item(0, "LeftToRight").item(1, "RightToLeft");
    m_direction = RegisterIntParameter(direction, kForwards);
    pin_info end(kEndOfImageModeID);
    end.name("End of image mode")
        .description("Specifies what happens when the videogram reaches the end of the image: it starts again "
                     "from the other end (Loop) or scrolls, the newest line at the leading edge (Scoll)");
    end.combo(2, true, true).item(0, "Loop").item(1, "Scoll");
    m_endOfImageMode = RegisterIntParameter(end, kLoop);
    RegisterInput(pin_info(kInputID).name("videoimage").description("(BW) video image").image_type());
    RegisterOutput(pin_info(kOutputID).name("videogram").description("Videogram").image_type());
}

void CVideoGram::BindParameters()
{
    m_length = GetParameterDatatype<IInt>(kLengthID);
    m_mode = GetParameterDatatype<IInt>(kModeID);
    m_direction = GetParameterDatatype<IInt>(kDirectionID);
    m_endOfImageMode = GetParameterDatatype<IInt>(kEndOfImageModeID);
}

void CVideoGram::DoneSignature()
{
    m_length = nullptr;
    m_mode = nullptr;
    m_direction = nullptr;
    m_endOfImageMode = nullptr;
}

void CVideoGram::CheckSignature()
{
    BindParameters();
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    if (m_mode->GetValue() == kVertical)
        ShowMode(kVertical);
}

void CVideoGram::OnChangedParameter(const std::string& id)
{
    if (id == kModeID && m_mode)
        ShowMode(m_mode->GetValue());
}

void CVideoGram::ShowMode(std::int32_t mode)
{
    SetBlockBitmap(mode == kVertical ? kVerticalBitmap : kHorizontalBitmap);
    NotifyBitmapChanged();
}

bool CVideoGram::OnInit()
{
    m_calculator.reset();
    m_input = GetInputDatatype<IImage>(kInputID);
    m_output = GetOutputDatatype<IImage>(kOutputID);
    m_work = NewDatatype<IImage>("base", "image");
    m_outputInfo = NewInitInfo<IImageInitInfo>("base", "image");
    m_outputInfo->CopyFrom(m_input->GetInitInfo());
    m_runMode = m_mode->GetValue();
    if (m_runMode != kHorizontal)
        m_outputInfo->SetHeight(m_length->GetValue());
    else
        m_outputInfo->SetWidth(m_length->GetValue());
    m_outputInfo->SetStepSize(0);
    m_output->Done();
    m_output->Init(m_outputInfo.get());
    m_work->Init(m_outputInfo.get());
    if (m_outputInfo->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("%s", kNot8uMessage);
        return false;
    }
    const std::int32_t colorModel = m_outputInfo->GetColorModel();
    if (colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12) {
        NotifyError("%s", kPlanarMessage);
        return false;
    }
    const bool vertical = m_runMode != kHorizontal;
    switch (m_output->GetChannelCount()) {
    case 1:
        m_calculator = vertical ? std::unique_ptr<VideoGram>(new VideoGramCalc<unsigned char, int, 1, 1>(m_input, m_work.get()))
                                : std::unique_ptr<VideoGram>(new VideoGramCalc<unsigned char, int, 0, 1>(m_input, m_work.get()));
        break;
    case 3:
        m_calculator = vertical ? std::unique_ptr<VideoGram>(new VideoGramCalc<unsigned char, int, 1, 3>(m_input, m_work.get()))
                                : std::unique_ptr<VideoGram>(new VideoGramCalc<unsigned char, int, 0, 3>(m_input, m_work.get()));
        break;
    case 4:
        m_calculator = vertical ? std::unique_ptr<VideoGram>(new VideoGramCalc<unsigned char, int, 1, 4>(m_input, m_work.get()))
                                : std::unique_ptr<VideoGram>(new VideoGramCalc<unsigned char, int, 0, 4>(m_input, m_work.get()));
        break;
    default:
        NotifyError("%s", kChannelsMessage);
        return false;
    }
    m_input->GetSize(&m_inputWidth, &m_inputHeight);
    m_outputRect = {0, 0, m_output->GetWidth(), m_output->GetHeight()};
    m_wrapped = false;
    m_rememberedDirection = m_direction->GetValue();
    return true;
}

void CVideoGram::CopyLines(std::int32_t from, std::int32_t to, std::int32_t count)
{
    if (count <= 0)
        return;
    const auto* src = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*m_work.get()).GetBuffer());
    auto* dst = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*m_output).GetBuffer());
    const std::ptrdiff_t srcStep = m_work->GetStep();
    const std::ptrdiff_t dstStep = m_output->GetStep();
    if (m_runMode == kHorizontal) {
        const std::size_t pixel = static_cast<std::size_t>(m_output->GetChannelCount());
        for (std::int32_t y = 0; y < m_outputRect.height; ++y)
            std::memcpy(dst + y * dstStep + static_cast<std::ptrdiff_t>(to) * static_cast<std::ptrdiff_t>(pixel),
                        src + y * srcStep + static_cast<std::ptrdiff_t>(from) * static_cast<std::ptrdiff_t>(pixel),
                        static_cast<std::size_t>(count) * pixel);
    } else {
        const std::size_t row = static_cast<std::size_t>(m_outputRect.width * m_output->GetChannelCount());
        for (std::int32_t i = 0; i < count; ++i)
            std::memcpy(dst + (to + i) * dstStep, src + (from + i) * srcStep, row);
    }
}

bool CVideoGram::OnExecute()
{
    if (!m_calculator)
        return false;
    std::int32_t width = 0, height = 0;
    m_input->GetSize(&width, &height);
    if (width != m_inputWidth || height != m_inputHeight) {
        NotifyWarning(kSizeChangedMessage, width, height, m_inputWidth, m_inputHeight);
        return false;
    }
    const std::int32_t direction = m_direction->GetValue();
    m_calculator->direction = direction;
    m_calculator->Compute();
    if (m_endOfImageMode->GetValue() == kLoop) {
        m_output->CopyFrom(m_work.get());
    } else {
        const std::int32_t p = m_calculator->position;
        if (p == 0)
            m_wrapped = true;
        if (direction != m_rememberedDirection) {
            m_rememberedDirection = direction;
            m_wrapped = false;
        }
        if (p == 0 || !m_wrapped) {
            m_output->CopyFrom(m_work.get());
        } else {
            // The oldest line first.
            const std::int32_t lines = m_runMode == kHorizontal ? m_outputRect.width : m_outputRect.height;
            CopyLines(p, 0, lines - p);
            CopyLines(0, lines - p, p);
        }
    }
    m_output->SetCreationTime(Now());
    return true;
}

void CVideoGram::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_outputInfo.reset();
    m_work.reset();
    m_calculator.reset();
}
