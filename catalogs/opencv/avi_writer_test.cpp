// AviWriter made by the kernel from the module, writing through Debian's
// OpenCV and FFmpeg into a folder of the test's: the FourCC numbers, MJPG
// files read back, grey input, the codes it refuses, a new name while
// running, the Init refusals, the custom code's enabling and the pictures.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "catalogs/opencv/avi_writer.h"
#include "catalogs/opencv/testing/tracking_scenes.h"
#include "common/files/test_folder.h"
#include "sdk/testing/run_state.h"

namespace avi_writer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_image";
const std::string kWriterFailed =
    "3: Failed to create VideoWriter object (OpenCV cvCreateVideoWriter failed). This may be due to an unsupported "
    "codec or image format\nNote that patch execution is not stopped as the filename can be changed during "
    "execution.";

// A folder of the program's own, removed at its end.
std::filesystem::path Folder()
{
    static const tqc::testing::TestFolder folder;
    return folder.Path();
}

// A frame the test draws: a colour gradient with a square at a place that
// moves with the frame's number.
cv::Mat Drawn(int k, bool colour = true)
{
    cv::Mat frame(240, 320, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 255 / 319), uchar(y * 255 / 239), uchar(128));
    cv::rectangle(frame, cv::Rect(20 + 10 * k, 60, 60, 60), cv::Scalar(255, 255, 255), cv::FILLED);
    if (colour)
        return frame;
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

struct Writer {
    explicit Writer(EColorModel model = COLOR_MODEL_BGR, EPixelModel pixels = PIXEL_MODEL_8U)
    {
        input = block.Feed(kInput, "image", "base");
        input->Init(ImageInfo(model, pixels, 320, 240).get());
    }
    // Init, Check and Start in a running patch.
    bool Start()
    {
        SetRunning(block, true);
        return block.Start();
    }
    void Frames(int count, bool colour = true)
    {
        for (int k = 0; k < count; ++k) {
            Show(input, Drawn(k, colour));
            EXPECT_TRUE(block.Execute());
        }
    }
    DrivenBlock block{"opencv_avi_writer"};
    IDatatype* input = nullptr;
};

// The frames of a file as OpenCV reads them back.
std::vector<cv::Mat> ReadBack(const std::filesystem::path& path)
{
    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    std::vector<cv::Mat> frames;
    for (cv::Mat frame; capture.read(frame);)
        frames.push_back(frame.clone());
    return frames;
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AviWriterFourCC, TheFirstCharacterIsTheLowestByte)
{
    const std::int32_t number = opencv::FourCCNumber("MSVC");
    EXPECT_EQ(number & 0xff, 'M');
    EXPECT_EQ((number >> 8) & 0xff, 'S');
    EXPECT_EQ((number >> 16) & 0xff, 'V');
    EXPECT_EQ((number >> 24) & 0xff, 'C');
    EXPECT_EQ(opencv::FourCCNumber("MJPG"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
}

// A writer that records what it is asked.
class RecordingWriter final : public opencv::IFrameWriter {
public:
    bool Open(const std::string& path, std::int32_t code, double rate, cv::Size frame, bool colourFrames) override
    {
        ++opened;
        fourcc = code;
        fps = rate;
        size = frame;
        colour = colourFrames;
        return answer;
    }
    void Write(const cv::Mat&) override {}
    void Release() override {}
    bool answer = true;
    int opened = 0;
    std::int32_t fourcc = 0;
    double fps = 0;
    cv::Size size;
    bool colour = false;
};

struct OpenCase {
    const char* what;
    std::int32_t known;
    const char* custom;
    const char* name;
    int channels;
    bool atInit;
    bool answer;
    opencv::OpenOutcome outcome;
    const char* asked;  // the code the writer was asked for, or none
};
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.what; }

class Opening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(Opening, AsksTheWriterForTheCodesNumber)
{
    const OpenCase& c = GetParam();
    RecordingWriter writer;
    writer.answer = c.answer;
    EXPECT_EQ(opencv::OpenFrameWriter(writer, c.name, opencv::CWriteFrame::ChosenFourCC(c.known, c.custom), 12.5,
                                      {320, 240}, c.channels, c.atInit),
              c.outcome);
    ASSERT_EQ(writer.opened, c.asked ? 1 : 0);
    if (!c.asked)
        return;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((writer.fourcc >> (8 * i)) & 0xff, c.asked[i]) << i;
    EXPECT_EQ(writer.fps, 12.5);
    EXPECT_EQ(writer.size, cv::Size(320, 240));
    EXPECT_EQ(writer.colour, c.channels > 1);
}

using opencv::OpenOutcome;
INSTANTIATE_TEST_SUITE_P(
    AviWriter, Opening,
    ::testing::Values(OpenCase{"known 2", 2, "XVID", "v.avi", 3, true, true, OpenOutcome::kOpened, "MSVC"},
                      OpenCase{"known 4 grey", 4, "", "v.avi", 1, false, true, OpenOutcome::kOpened, "CVID"},
                      OpenCase{"custom", 0, "MJPG", "v.avi", 4, true, true, OpenOutcome::kOpened, "MJPG"},
                      OpenCase{"refused", 1, "", "v.avi", 3, true, false, OpenOutcome::kFailed, "MRLE"},
                      OpenCase{"no name", 2, "", "", 3, true, true, OpenOutcome::kNoName, nullptr},
                      OpenCase{"empty code at Init", 0, "", "v.avi", 3, true, true, OpenOutcome::kFailed, nullptr},
                      OpenCase{"five at Init", 0, "MJPGX", "v.avi", 3, true, true, OpenOutcome::kFailed, nullptr},
                      OpenCase{"three while running", 0, "MJP", "v.avi", 3, false, true,
                               OpenOutcome::kNotFourCharacters, nullptr}));

// Custom MJPG at 25 frames a second: 20 BGR frames of 320 x 240 come back
// as they went, within a mean error of 4 steps; the picture shows 103 while
// the file is open (one change at Init) and 102 after Done (another).
TEST(AviWriter, WritesMjpgFramesThatReadBack)
{
    const std::filesystem::path path = Folder() / "colour.avi";
    Writer w;
    ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
    ASSERT_TRUE(w.block.SetString("name_file", path.string()));
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.block.bitmapChanges, 1);
    w.Frames(20);
    w.block.Finish();
    EXPECT_EQ(w.block.bitmapChanges, 2);
    EXPECT_TRUE(w.block.messages.empty()) << ::testing::PrintToString(w.block.messages);
    EXPECT_NE(Bytes(path).find("vidsMJPG"), std::string::npos);
    const std::vector<cv::Mat> frames = ReadBack(path);
    ASSERT_EQ(frames.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(frames[std::size_t(k)].size(), cv::Size(320, 240));
        const cv::Scalar error = cv::mean(cv::abs(frames[std::size_t(k)] - Drawn(k)) + cv::abs(Drawn(k) - frames[std::size_t(k)]));
        EXPECT_LT(error[0] + error[1] + error[2], 3 * 4.0) << k;
    }
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(Folder()), {}, [](const auto& e) {
                  return e.path().filename().string().find(".partial") != std::string::npos;
              }),
              0);
}

// Over an existing file the video is recorded beside it, under a name that
// keeps the container's extension, and replaces it when the video closes.
TEST(AviWriter, AnExistingFileIsReplacedWhenTheVideoCloses)
{
    const std::filesystem::path path = Folder() / "earlier.avi";
    std::ofstream(path) << "an earlier video";
    Writer w;
    ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
    ASSERT_TRUE(w.block.SetString("name_file", path.string()));
    ASSERT_TRUE(w.Start());
    w.Frames(5);
    EXPECT_EQ(Bytes(path), "an earlier video");
    EXPECT_TRUE(std::filesystem::exists(Folder() / "earlier.partial.avi"));
    w.block.Finish();
    EXPECT_FALSE(std::filesystem::exists(Folder() / "earlier.partial.avi"));
    EXPECT_EQ(ReadBack(path).size(), 5u);
}

// A grey input opens the writer for grey frames: they read back grey.
TEST(AviWriter, AGreyInputReadsBackGrey)
{
    const std::filesystem::path path = Folder() / "grey.avi";
    Writer w(COLOR_MODEL_BW);
    ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
    ASSERT_TRUE(w.block.SetString("name_file", path.string()));
    ASSERT_TRUE(w.Start());
    w.Frames(5, false);
    w.block.Finish();
    const std::vector<cv::Mat> frames = ReadBack(path);
    ASSERT_EQ(frames.size(), 5u);
    std::vector<cv::Mat> planes;
    cv::split(frames[2], planes);
    EXPECT_LT(cv::norm(planes[0], planes[2], cv::NORM_INF), 3.0);
    EXPECT_LT(cv::mean(cv::abs(planes[1] - Drawn(2, false)) + cv::abs(Drawn(2, false) - planes[1]))[0], 4.0);
}

// A four-channel input is written as colour frames, its fourth channel left
// out.
TEST(AviWriter, ABgraInputReadsBackItsColours)
{
    const std::filesystem::path path = Folder() / "bgra.avi";
    Writer w(COLOR_MODEL_BGRA);
    ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
    ASSERT_TRUE(w.block.SetString("name_file", path.string()));
    ASSERT_TRUE(w.Start());
    for (int k = 0; k < 3; ++k) {
        cv::Mat bgra;
        cv::cvtColor(Drawn(k), bgra, cv::COLOR_BGR2BGRA);
        Show(w.input, bgra);
        ASSERT_TRUE(w.block.Execute());
    }
    w.block.Finish();
    const std::vector<cv::Mat> frames = ReadBack(path);
    ASSERT_EQ(frames.size(), 3u);
    const cv::Scalar error = cv::mean(cv::abs(frames[1] - Drawn(1)) + cv::abs(Drawn(1) - frames[1]));
    EXPECT_LT(error[0] + error[1] + error[2], 3 * 4.0);
}

// Inputs in each colour order of the table read back in their colours: the
// writer takes blue first, and red-first frames are put in its order.
TEST(AviWriter, EveryColourOrderReadsBackInItsColours)
{
    const struct {
        EColorModel model;
        int conversion;  // from the drawn BGR frame, -1: none
    } cases[] = {{COLOR_MODEL_BGR, -1},
                 {COLOR_MODEL_RGB, cv::COLOR_BGR2RGB},
                 {COLOR_MODEL_BGRA, cv::COLOR_BGR2BGRA},
                 {COLOR_MODEL_RGBA, cv::COLOR_BGR2RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const std::filesystem::path path = Folder() / ("order_" + std::to_string(c.model) + ".avi");
        Writer w(c.model);
        ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
        ASSERT_TRUE(w.block.SetString("name_file", path.string()));
        ASSERT_TRUE(w.Start());
        for (int k = 0; k < 3; ++k) {
            cv::Mat frame = Drawn(k);
            if (c.conversion >= 0)
                cv::cvtColor(Drawn(k), frame, c.conversion);
            Show(w.input, frame);
            ASSERT_TRUE(w.block.Execute());
        }
        w.block.Finish();
        const std::vector<cv::Mat> frames = ReadBack(path);
        ASSERT_EQ(frames.size(), 3u);
        // Each channel on its own: red and blue exchanged are some 120
        // levels off on average in the gradient.
        const cv::Scalar error = cv::mean(cv::abs(frames[1] - Drawn(1)) + cv::abs(Drawn(1) - frames[1]));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LT(error[channel], 4.0) << "channel " << channel;
    }
}

// No code at Init: no codec dialog here, the writer-failed text, no file;
// with "MJPG" set, the next name opens. Then "MJP" at a new name is refused
// with its text, the file before it closed and readable.
TEST(AviWriter, ACodeOfOtherThanFourCharactersOpensNothing)
{
    const std::filesystem::path none = Folder() / "none.avi", first = Folder() / "first.avi";
    Writer w;
    ASSERT_TRUE(w.block.SetString("name_file", none.string()));
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.block.messages, std::vector<std::string>{kWriterFailed});
    w.Frames(2);
    EXPECT_FALSE(std::filesystem::exists(none));
    w.block.messages.clear();
    ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
    ASSERT_TRUE(w.block.SetString("name_file", first.string()));
    w.Frames(3);
    ASSERT_TRUE(w.block.SetString("fourcc", "MJP"));
    ASSERT_TRUE(w.block.SetString("name_file", (Folder() / "second.avi").string()));
    EXPECT_EQ(w.block.messages,
              std::vector<std::string>{"3: When the patch is already executing, you need to set the FourCC filed "
                                       "before changing the filename."});
    w.Frames(2);
    EXPECT_EQ(ReadBack(first).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "second.avi"));
    w.block.Finish();
}

// A new name while running closes the file and starts the next one.
TEST(AviWriter, ANewNameWhileRunningGivesTwoFiles)
{
    const std::filesystem::path a = Folder() / "a.avi", b = Folder() / "b.avi";
    Writer w;
    ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
    ASSERT_TRUE(w.block.SetString("name_file", a.string()));
    ASSERT_TRUE(w.Start());
    w.Frames(4);
    ASSERT_TRUE(w.block.SetString("name_file", b.string()));
    EXPECT_EQ(ReadBack(a).size(), 4u);
    w.Frames(6);
    w.block.Finish();
    EXPECT_EQ(ReadBack(b).size(), 6u);
    EXPECT_TRUE(w.block.messages.empty()) << ::testing::PrintToString(w.block.messages);
}

// Names that are no file to write: a folder that does not exist, a folder,
// a FIFO (never opened, so nothing waits). The patch goes on.
TEST(AviWriter, ANameThatCannotBeWrittenLeavesTheBlockIdle)
{
    const std::filesystem::path fifo = Folder() / "fifo.avi";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {Folder() / "missing" / "x.avi", Folder(), fifo}) {
        SCOPED_TRACE(path.string());
        Writer w;
        ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
        ASSERT_TRUE(w.block.SetString("name_file", path.string()));
        ASSERT_TRUE(w.Start());
        EXPECT_EQ(w.block.messages, std::vector<std::string>{kWriterFailed});
        w.Frames(2);
        w.block.Finish();
    }
    EXPECT_FALSE(std::filesystem::exists(Folder() / "missing"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Only 8-bit images, of one, three or four channels (the writer drops other
// frames without a word); an empty name opens nothing and says nothing.
TEST(AviWriter, InitRefusesWhatItCannotWriteAndAnEmptyNameIsSilent)
{
    const struct {
        EColorModel colour;
        EPixelModel pixels;
        const char* message;
    } refused[] = {
        {COLOR_MODEL_BGR, PIXEL_MODEL_16U, "3: The AVIWriter block only supports 8u images.\n>"},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, "3: The AVIWriter block only supports 8u images.\n>"},
        {COLOR_MODEL_YUYV, PIXEL_MODEL_8U, "3: The AVIWriter block only supports images of 1, 3 or 4 channels.\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        Writer w(c.colour, c.pixels);
        ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
        ASSERT_TRUE(w.block.SetString("name_file", (Folder() / "refused.avi").string()));
        EXPECT_FALSE(w.Start());
        ASSERT_FALSE(w.block.messages.empty());
        EXPECT_EQ(w.block.messages[0], c.message);
        EXPECT_FALSE(std::filesystem::exists(Folder() / "refused.avi"));
    }
    Writer empty;
    ASSERT_TRUE(empty.Start());
    empty.Frames(2);
    EXPECT_TRUE(empty.block.messages.empty());
    empty.block.Finish();
}

// A known code disables the custom one, 0 enables it again; the combo's
// items are the table's.
TEST(AviWriter, AKnownCodeDisablesTheCustomOne)
{
    Writer w;
    EnabledEvents events(w.block.Block());
    ASSERT_TRUE(w.block.SetInt("known_fourcc", 2));
    ASSERT_TRUE(w.block.SetInt("known_fourcc", 3));
    ASSERT_TRUE(w.block.SetInt("known_fourcc", 0));
    EXPECT_EQ(events.events, (std::vector<std::string>{"fourcc-", "fourcc+"}));
    EXPECT_FALSE(w.block.SetInt("known_fourcc", 5));
}

// A stored signature whose "fps" cannot change while running is refused:
// the block declares itself anew, the stored selection (a known code, so
// the custom one disabled) kept, the stored rate too.
TEST(AviWriterSignature, AStoredSignatureItCannotUseIsDeclaredAnewWithItsSelection)
{
    Writer stored;
    ASSERT_TRUE(stored.block.SetInt("known_fourcc", 3));
    ASSERT_TRUE(stored.block.SetDouble("fps", 12.0));
    Pins(stored.block.Block()).GetParameters()->GetItem("fps")->SetRunTime(false);
    Held<IBlock> restored(Services().CreateBlock("base", "opencv_avi_writer"));
    ASSERT_NE(restored.get(), nullptr);
    auto& operations = dynamic_cast<IBlockOperations&>(*restored.get());
    operations.InitInstance(stored.block.Operations().GetSignature(), nullptr, nullptr);
    auto* declared = Pins(restored.get()).GetParameters();
    EXPECT_TRUE(declared->GetItem("fps")->IsRunTime());
    EXPECT_EQ(dynamic_cast<IInt&>(*declared->GetItem("known_fourcc")->GetDatatype()).GetValue(), 3);
    EXPECT_EQ(dynamic_cast<IDouble&>(*declared->GetItem("fps")->GetDatatype()).GetValue(), 12.0);
    EXPECT_FALSE(declared->GetItem("fourcc")->IsEnabled());
    operations.DoneInstance();
}

// A file already there is replaced only by a whole new video: a code no
// encoder takes leaves it as it was.
TEST(AviWriter, AFileThatIsThereIsKeptWhenTheWriterFails)
{
    const std::filesystem::path path = Folder() / "keep.avi";
    std::ofstream(path, std::ios::binary) << "an older video";
    Writer w;
    ASSERT_TRUE(w.block.SetString("fourcc", "ZZZZ"));
    ASSERT_TRUE(w.block.SetString("name_file", path.string()));
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.block.messages, std::vector<std::string>{kWriterFailed});
    w.Frames(2);
    w.block.Finish();
    EXPECT_EQ(Bytes(path), "an older video");
}

// Rates FFmpeg may refuse or take: never a crash, either a file or the
// writer-failed text.
TEST(AviWriter, AnyRateOpensOrFailsClearly)
{
    for (const double fps : {0.0, -1.0, std::nan(""), 1e300, 0.001}) {
        SCOPED_TRACE(fps);
        const std::filesystem::path path = Folder() / "rate.avi";
        std::filesystem::remove(path);
        Writer w;
        ASSERT_TRUE(w.block.SetString("fourcc", "MJPG"));
        ASSERT_TRUE(w.block.SetDouble("fps", fps));
        ASSERT_TRUE(w.block.SetString("name_file", path.string()));
        ASSERT_TRUE(w.Start());
        w.Frames(2);
        w.block.Finish();
        if (!w.block.messages.empty())
            EXPECT_EQ(w.block.messages, std::vector<std::string>{kWriterFailed});
        else
            EXPECT_EQ(ReadBack(path).size(), 2u);
    }
}

// Each known code asks for its own number; where Debian's FFmpeg has an
// encoder for it, the file's stream header names it, else the writer-failed
// text is the answer.
TEST(AviWriter, KnownCodesReachTheFileOrFailClearly)
{
    for (int k = 1; k <= opencv::CWriteFrame::kKnownCodes; ++k) {
        const std::string code = opencv::CWriteFrame::kKnown[k - 1].code;
        SCOPED_TRACE(code);
        const std::filesystem::path path = Folder() / (code + ".avi");
        Writer w;
        ASSERT_TRUE(w.block.SetInt("known_fourcc", k));
        ASSERT_TRUE(w.block.SetString("name_file", path.string()));
        ASSERT_TRUE(w.Start());
        w.Frames(3);
        w.block.Finish();
        if (w.block.messages.empty()) {
            EXPECT_NE(Bytes(path).find("vids" + code), std::string::npos);
            std::cout << code << " written\n";
        } else {
            EXPECT_EQ(w.block.messages, std::vector<std::string>{kWriterFailed});
            EXPECT_FALSE(std::filesystem::exists(path));
            std::cout << code << " has no encoder here\n";
        }
    }
}

}  // namespace avi_writer_test
