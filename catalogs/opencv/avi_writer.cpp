#include "catalogs/opencv/avi_writer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "catalogs/media_management/ffmpeg/media_writer.h"
#include "catalogs/opencv/image_headers.h"
#include "common/files/recording_file.h"
#include "sdk/color_models.h"
#include "sdk/combo_parameters.h"

namespace Qev::opencv {

namespace {

constexpr const char* kInputID = "input_image";
constexpr const char* kFileNameID = "name_file";
constexpr const char* kFpsID = "fps";
constexpr const char* kKnownID = "known_fourcc";
constexpr const char* kFourCCID = "fourcc";
constexpr int kComboItems = CWriteFrame::kKnownCodes + 1;

constexpr const char* kKnownDescription =
    "Selects a FourCC code among the known ones. Please note that the fact that a FourCC is known does not implies "
    "that it will work on your system. You need the codec for that FourCC to be installed on your system in order "
    "to use it.";
constexpr const char* kFourCCDescription =
    "Explicitly specifies the FourCC. For a list of valid FourCC codes you can refer to site "
    "https://www.fourcc.org/codecs/. Note that you also need the codec for the given FourCC to be installed on "
    "your system.";
constexpr const char* kNotFourCharacters =
    "When the patch is already executing, you need to set the FourCC filed before changing the filename.";
constexpr const char* kWriterFailed =
    "Failed to create VideoWriter object (OpenCV cvCreateVideoWriter failed). This may be due to an unsupported "
    "codec or image format\nNote that patch execution is not stopped as the filename can be changed during "
    "execution.";

std::string ItemText(const KnownFourCC& row)
{
    return std::string(row.code) + " - " + row.name + " by " + row.maker;
}

// The video goes to the file through the media writing layer, as an AVI
// stream whose packets reach the file as they are made: a process that dies
// leaves a file that reads up to its last frame (the AVI's sizes are those
// of a stream still open, which readers read to the file's end). A new name
// is written under itself, an existing file beside it as
// "<stem>.partial<extension>", which replaces it once the video is whole.
// A write the system refuses ends the video where its last whole frame
// ends, and is told with the file's name and the reason.
class VideoWriter final : public IFrameWriter {
public:
    ~VideoWriter() override { Release(); }
    // Grey frames are written as the colour frames of their grey.
    bool Open(const std::string& path, std::int32_t fourcc, double fps, cv::Size size, bool /*colour*/) override
    {
        Release();
        const auto tag = static_cast<std::uint32_t>(fourcc);
        const int codec = ffmpeg::VideoCodecIdOfFourCC(tag);
        // A frame lasts num / den seconds, den within what every encoder's
        // time base takes.
        const AVRational frame = std::isfinite(fps) && fps > 0.0 ? av_d2q(1.0 / fps, kLargestTimeBase) : AVRational{0, 0};
        if (codec == 0 || frame.num <= 0 || frame.den <= 0 || size.width <= 0 || size.height <= 0)
            return false;
        // A folder, a FIFO, a device: not a video file.
        m_file.SetOwner(m_ownerId, m_ownerName);
        if (!m_file.Prepare(path, true)) {
            m_file.TakeReport();  // a folder, a FIFO: the block's own text says it
            return false;
        }
        auto writer = std::make_unique<ffmpeg::ffmpeg_media_writer>();
        writer->set_file_format(kContainer);
        writer->set_video_codec(codec);
        writer->set_video_codec_tag(tag);
        const double bits = std::min(fps * size.width * size.height, kLargestBitRate);
        writer->set_video_parameters(size.width, size.height, static_cast<int>(bits), frame.num, frame.den);
        writer->set_filename(tqc::WideFileName(m_file.WrittenName()));
        writer->set_recording_file(&m_file);
        try {
            writer->open(ffmpeg::media_writer_metadata{});
        } catch (const IException& e) {
            // A file that refused the start (a full disk) is told with its
            // name, and replaces nothing; an encoder's refusal is the
            // block's own text.
            if (writer->file_refused()) {
                m_file.Fail(e.GetDescription());
                m_file.Finish();
            } else {
                m_file.Discard();
            }
            return false;
        }
        m_writer = std::move(writer);
        m_frames = 0;
        return true;
    }
    // Frames of one channel are written as their grey in colour; a fourth
    // channel (alpha) is left out.
    void Write(const cv::Mat& frame) override
    {
        if (!m_writer || m_file.Failed())
            return;
        const cv::Mat* picture = &frame;
        if (frame.channels() == 1) {
            cv::cvtColor(frame, m_colour, cv::COLOR_GRAY2BGR);
            picture = &m_colour;
        }
        try {
            m_writer->write_video_frame_at(picture->data, picture->cols, picture->rows,
                                           static_cast<int>(picture->step[0]), picture->channels() == 4, m_frames++);
        } catch (const IException& e) {
            m_file.Fail(e.GetDescription());
        }
    }
    void Release() override
    {
        if (!m_writer)
            return;
        if (!m_file.Failed()) {
            try {
                m_writer->close();
            } catch (const IException& e) {
                m_file.Fail(e.GetDescription());
            }
        }
        // A video that failed is given up where its last whole frame ends.
        m_writer.reset();
        m_file.Finish();
    }
    std::string TakeReport() override { return m_file.TakeReport(); }
    std::string TakeNotice() override { return m_file.TakeNotice(); }
    void SetOwner(const void* id, const std::string& name) override
    {
        m_ownerId = id;
        m_ownerName = name;
    }

private:
    static constexpr const char* kContainer = "avi";
    static constexpr int kLargestTimeBase = 65535;
    static constexpr double kLargestBitRate = 1e9;

    std::unique_ptr<ffmpeg::ffmpeg_media_writer> m_writer;
    cv::Mat m_colour;
    std::int64_t m_frames = 0;
    tqc::RecordingFile m_file;
    const void* m_ownerId = nullptr;
    std::string m_ownerName;
};

}  // namespace

const KnownFourCC CWriteFrame::kKnown[kKnownCodes] = {
    {"MRLE", "Microsoft RLE", "Microsoft",
     "Run-length encoding of 8-bit palette images; lossless, for pictures with large flat areas."},
    {"MSVC", "Microsoft Video 1", "Microsoft",
     "Block-based coding of 4 x 4 cells with two or eight colours each; fast and lossy."},
    {"CRAM", "Microsoft Video 1", "Microsoft", "Allegedly identical to MSVC."},
    {"CVID", "Cinepak", "SuperMac Technologies", ""},
};

std::unique_ptr<IFrameWriter> MakeVideoWriter() { return std::make_unique<VideoWriter>(); }

std::int32_t FourCCNumber(const std::string& code)
{
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4 && i < code.size(); ++i)
        number |= std::uint32_t(static_cast<unsigned char>(code[i])) << (8 * i);
    return static_cast<std::int32_t>(number);
}

OpenOutcome OpenFrameWriter(IFrameWriter& writer, const std::string& name, const std::string& code, double fps,
                            cv::Size size, int channels, bool atInit)
{
    if (name.empty())
        return OpenOutcome::kNoName;
    if (code.size() != 4)
        return atInit ? OpenOutcome::kFailed : OpenOutcome::kNotFourCharacters;
    return writer.Open(name, FourCCNumber(code), fps, size, channels > 1) ? OpenOutcome::kOpened
                                                                           : OpenOutcome::kFailed;
}

CWriteFrame::CWriteFrame(const OBJECT_CREATIONCTX* context)
    : COpenCVBlock(context, kInputID), m_writer(MakeVideoWriter())
{
}

void CWriteFrame::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Image").description("Input image").image_type());
    pin_info fileName(kFileNameID);
    fileName.opens(OPENED_URL);
    fileName.name("Filename")
        .description("Name of the AVI file. If changed during patch execution the file currently being processed "
                     "is closed and a new one is started.")
        .run_time(true);
    fileName.filename(true).filter("Avi File (*.avi)|*.avi|All files (*.*)|*.*||").save_mode(true);
    m_fileName = RegisterStringParameter(fileName, "");
    m_fps = RegisterDoubleParameter(
        pin_info(kFpsID)
            .name("FramesPerSecond")
            .description("Number of frames per second of the created video stream. Note that this does not need to "
                         "match the input frame rate. This is the speed at which a player will try to read the "
                         "current file.")
            .run_time(true),
        kDefaultFps);
    std::vector<std::string> items{"Use custom FOURCC"};
    std::string description = std::string(kKnownDescription) + "\n";
    for (const KnownFourCC& row : kKnown) {
        items.push_back(ItemText(row));
        description += "\n" + ItemText(row) + " - " + row.description;
    }
    pin_info known = ComboParameterInfo(kKnownID, "FourCC", description.c_str(), items);
    known.run_time(true);
    m_selection = std::clamp(m_selection, 0, kKnownCodes);
    m_known = RegisterIntParameter(known, m_selection);
    m_fourcc = RegisterStringParameter(
        pin_info(kFourCCID).name("Custom FourCC").description(kFourCCDescription).run_time(true).enabled(m_selection == 0),
        "");
}

void CWriteFrame::CheckSignature()
{
    GetInputSignature(kInputID);
    m_known = GetParameterDatatype<IInt>(kKnownID);
    m_selection = m_known->GetValue();
    IComboDatatypeLayout* combo = GetComboLayout(kKnownID);
    if (!combo || combo->GetItemCount() != kComboItems)
        throw CLogicExceptionImpl();
    for (const char* id : {kFileNameID, kFpsID, kFourCCID})
        if (!GetParameterSignature(id)->IsRunTime())
            throw CLogicExceptionImpl();
    m_fileName = GetParameterDatatype<IString>(kFileNameID);
    m_fourcc = GetParameterDatatype<IString>(kFourCCID);
    m_fps = GetParameterDatatype<IDouble>(kFpsID);
}

std::string CWriteFrame::ChosenFourCC(std::int32_t known, const std::string& custom)
{
    if (known > 0 && known <= kKnownCodes)
        return kKnown[known - 1].code;
    return custom;
}

void CWriteFrame::Show(std::uint32_t bitmap)
{
    SetBlockBitmap(bitmap);
    NotifyBitmapChanged();
}

void CWriteFrame::CloseVideoWriter()
{
    if (!m_open)
        return;
    m_writer->Release();
    m_open = false;
    // A video that could not be finished did not take the place of a file.
    const std::string failure = m_writer->TakeReport();
    if (!failure.empty())
        NotifyError("%s\n", failure.c_str());
    if (const std::string notice = m_writer->TakeNotice(); !notice.empty())
        NotifyWarning("%s.\n", notice.c_str());
    Show(kIdleBitmap);
}

void CWriteFrame::OpenVideoWriter(bool atInit)
{
    CloseVideoWriter();
    // One block records to a name.
    if (!m_name.Hold(m_fileName->GetValue(), this, GetBlockName())) {
        NotifyError("%s.\n", m_name.Refusal().c_str());
        Show(kIdleBitmap);
        return;
    }
    m_writer->SetOwner(this, GetBlockName());
    const std::string code = ChosenFourCC(m_known->GetValue(), m_fourcc->GetValue());
    switch (OpenFrameWriter(*m_writer, m_fileName->GetValue(), code, m_fps->GetValue(), m_size, CV_MAT_CN(m_type),
                            atInit)) {
    case OpenOutcome::kNotFourCharacters: NotifyError("%s", kNotFourCharacters); return;
    case OpenOutcome::kFailed:
        NotifyError("%s", kWriterFailed);
        if (const std::string reason = m_writer->TakeReport(); !reason.empty())
            NotifyError("%s\n", reason.c_str());
        if (const std::string notice = m_writer->TakeNotice(); !notice.empty())
            NotifyWarning("%s.\n", notice.c_str());
        break;
    case OpenOutcome::kOpened:
        m_open = true;
        if (const std::string notice = m_writer->TakeNotice(); !notice.empty())
            NotifyWarning("%s.\n", notice.c_str());
        break;
    case OpenOutcome::kNoName: break;
    }
    Show(m_open ? kRecordingBitmap : kIdleBitmap);
}

void CWriteFrame::OnChangedParameter(const std::string& id)
{
    if (id == kFileNameID) {
        if (IsInitialized() && m_ready)
            OpenVideoWriter(false);
    } else if (id == kKnownID) {
        const bool enabled = m_known->GetValue() == 0;
        if (GetParameterSignature(kFourCCID)->IsEnabled() != enabled)
            EnableParameter(kFourCCID, enabled);
    }
}

bool CWriteFrame::OnInit()
{
    return PostingExceptions(false, [&] {
        m_input = GetInputDatatype<IImage>(kInputID);
        ImageInitInfoOf(m_input);
        if (m_input->GetPixelModel() != PIXEL_MODEL_8U) {
            NotifyError("The AVIWriter block only supports 8u images.\n>");
            return false;
        }
        m_size = cv::Size(m_input->GetWidth(), m_input->GetHeight());
        m_type = HeaderType(*m_input, DepthRule::kFixed8U);
        const ChannelOrder order = ChannelOrderOf(m_input->GetColorModel());
        m_redFirst = order.channels >= 3 && !order.blueFirst && !order.alphaFirst;
        // The writer would drop frames of other layouts without a word.
        const int channels = CV_MAT_CN(m_type);
        if (channels != 1 && channels != 3 && channels != 4) {
            NotifyError("The AVIWriter block only supports images of 1, 3 or 4 channels.\n");
            return false;
        }
        if (!m_name.Hold(m_fileName->GetValue(), this, GetBlockName())) {
            NotifyError("%s.\n", m_name.Refusal().c_str());
            return false;
        }
        m_ready = true;
        OpenVideoWriter(true);
        return true;
    });
}

bool CWriteFrame::OnExecute()
{
    if (!m_open)
        return true;
    return PostingExceptions(true, [&] {
        const cv::Mat frame = HeaderOver(*m_input, m_type);
        if (m_redFirst)
            cv::cvtColor(frame, m_blueFirst, frame.channels() == 4 ? cv::COLOR_RGBA2BGRA : cv::COLOR_RGB2BGR);
        m_writer->Write(m_redFirst ? m_blueFirst : frame);
        // A refused write ends the video: what reached the file stays.
        const std::string refused = m_writer->TakeReport();
        if (!refused.empty()) {
            NotifyError("%s\n", refused.c_str());
            CloseVideoWriter();
        }
        return true;
    });
}

void CWriteFrame::OnDone()
{
    m_ready = false;
    m_input = nullptr;
    CloseVideoWriter();
    m_name.Release();
}

}  // namespace Qev::opencv
