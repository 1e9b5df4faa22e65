// The video file reader made by the kernel from the module: what Init takes
// from movies made by the ffmpeg command and from still images written
// through FreeImage, files that name nothing or cannot be read, refused
// colour models and synchronisation settings, stored signatures of older
// versions, and new files given while the block runs (a master's included,
// whose slave never gets ready).
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/media/decoder_candidates.h"
#include "catalogs/system/media/media_test_files.h"
#include "catalogs/system/media/video_file_reader.h"
#include "catalogs/system/system_messages.h"
#include "common/files/test_folder.h"
#include "kernel/core/counted_ref.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IProfiler.h"
#include "qev/IRoi2D.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/parameter_events.h"

namespace Qev {
namespace video_file_reader_test {

using testing::DrivenBlock;
using testing::MediaFile;
using tqc::testing::TestFolder;

constexpr const char* kReader = "video-file-reader_ver_2";

using ValueEvents = testing::ParameterEvents;

IImage& Frame(DrivenBlock& reader) { return dynamic_cast<IImage&>(*reader.Output("video_stream")); }

double Fps(DrivenBlock& reader)
{
    return dynamic_cast<IDouble&>(*testing::Pins(reader.Block()).GetParameters()->GetItem("fps")->GetDatatype())
        .GetValue();
}

SIZE_2D_INT Size(DrivenBlock& reader)
{
    auto& size =
        dynamic_cast<ISize2DInt&>(*testing::Pins(reader.Block()).GetParameters()->GetItem("size")->GetDatatype());
    return {size.GetWidth(), size.GetHeight()};
}

bool SetSize(DrivenBlock& reader, std::int32_t width, std::int32_t height)
{
    return reader.SetValue(
        "size", "size2d_int", nullptr, [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(width, height); },
        "base");
}

// The sample of the channel at (x, y), rows top first.
int Sample(IImage& image, int x, int y, int channel)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    return pixels[y * image.GetStep() + x * image.GetChannelCount() + channel];
}

// The mean of the image's first channel.
double Level(IImage& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            sum += Sample(image, x, y, 0);
    return sum / (image.GetWidth() * image.GetHeight());
}

bool IsBlack(IImage& image)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    return std::all_of(pixels, pixels + image.GetImageSize(), [](std::uint8_t b) { return b == 0; });
}

bool Logged(DrivenBlock& reader, const std::string& part)
{
    for (const std::string& message : reader.Messages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

// Four quadrants of an image written through FreeImage: top left red, top
// right green, bottom left blue, bottom right white (FreeImage's rows are
// bottom first).
struct Rgb {
    int red, green, blue;
};
constexpr Rgb kQuadrants[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};

std::string WriteStill(const TestFolder& folder, const std::string& name, FREE_IMAGE_FORMAT format, int width,
                       int height)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb& c = kQuadrants[y < height / 2 ? 0 : 1][x < width / 2 ? 0 : 1];
            RGBQUAD quad{static_cast<BYTE>(c.blue), static_cast<BYTE>(c.green), static_cast<BYTE>(c.red), 0};
            FreeImage_SetPixelColor(bitmap, x, height - 1 - y, &quad);
        }
    const std::string path = folder / name;
    EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0));
    FreeImage_Unload(bitmap);
    return path;
}

// The file readers' texts that their module has in Italian too: the
// string table's two versions, and the English one on the block's pin (the
// module's language here).
TEST(MediaReaderTexts, TheDescriptionsWithAnItalianVersionHaveIt)
{
    struct Text {
        const char* reader;
        const char* pin;
        int id;
        const char* english;
        const char* italian;
    };
    for (const Text& t : {
             Text{kReader, "interpolation", system::IDS_VIDEO_READER_INTERPOLATION_DESCRIPTION,
                  "Specifies the interpolation used when the image is resized",
                  "Specifica il tipo di interpolazione da utilizzare in caso di ridimensionamento"},
             Text{"audio_file_reader_mmstream", "stop", system::IDS_AUDIO_READER_STOP_DESCRIPTION,
                  "Stop playing, silence is produced as output",
                  "Ferma la riproduzione, viene generato un segnale nullo (silenzio) in uscita"},
         }) {
        SCOPED_TRACE(t.pin);
        EXPECT_STREQ(system::LookUpSystemMessage(unsigned(t.id), 1033), t.english);
        EXPECT_STREQ(system::LookUpSystemMessage(unsigned(t.id), 1040), t.italian);
        DrivenBlock reader(t.reader, "system");
        EXPECT_STREQ(testing::Pins(reader.Block()).GetParameters()->GetItem(t.pin)->GetDescription(), t.english);
    }
}

// The profiling infos the block times its frames with, in the kernel's
// profiler.
TEST(VideoFileReader, ItsProfilingInfosAreTheKernelProfilersUserInfos)
{
    DrivenBlock reader(kReader, "system");
    IProfiler* profiler = testing::Services().GetKernelProfiler();
    ASSERT_NE(profiler, nullptr);
    const IObjectClass* user = profiler->GetProfilingInfoClass("profiler::user");
    ASSERT_NE(user, nullptr);
    for (const char* name : {"PrepareNextFrame", "TEST"})
        EXPECT_NE(profiler->FindProfilingInfo(reader.Block(), user, name), nullptr) << name;
}

// ---- Files at Init ----------------------------------------------------------------------

TEST(VideoFileReader, ASizeOfZeroTakesTheMoviesSizeAndRateAndTellsOfBoth)
{
    DrivenBlock reader(kReader, "system");
    ValueEvents events(reader.Block());
    ASSERT_TRUE(reader.SetString("filename", MediaFile("slow_ffv1.mkv")));
    ASSERT_TRUE(reader.Start());
    auto* status = dynamic_cast<IMMReaderStatusCheck*>(reader.Block());
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->IsFileReady());
    EXPECT_EQ(Size(reader).width, 80);
    EXPECT_EQ(Size(reader).height, 60);
    EXPECT_DOUBLE_EQ(Fps(reader), 10.0);
    EXPECT_GE(events.Count("size"), 1);
    EXPECT_GE(events.Count("fps"), 1);
    ASSERT_TRUE(reader.Execute());
    EXPECT_TRUE(reader.Renewed("cued_file"));
    EXPECT_TRUE(reader.Renewed("video_stream"));
    IImage& frame = Frame(reader);
    EXPECT_EQ(frame.GetWidth(), 80);
    EXPECT_EQ(frame.GetHeight(), 60);
    EXPECT_EQ(frame.GetColorModel(), COLOR_MODEL_BGR);
    EXPECT_NEAR(Level(frame), 100.0, 2.0);
    EXPECT_EQ(frame.GetDuration(), 1'000'000);
    // The cue fires once per file.
    ASSERT_TRUE(reader.Execute());
    EXPECT_FALSE(reader.Renewed("cued_file"));
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
}

TEST(VideoFileReader, AGivenSizeStaysAndTheFramesAreScaledToIt)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_ffv1.mkv")));
    ASSERT_TRUE(SetSize(reader, 32, 20));
    ASSERT_TRUE(reader.Start());
    EXPECT_EQ(Size(reader).width, 32);
    EXPECT_EQ(Size(reader).height, 20);
    EXPECT_DOUBLE_EQ(Fps(reader), 25.0);
    // Frame n is grey of level 4n, whatever its size.
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(reader.Execute());
        IImage& frame = Frame(reader);
        ASSERT_EQ(frame.GetWidth(), 32);
        ASSERT_EQ(frame.GetHeight(), 20);
        EXPECT_NEAR(Level(frame), 4.0 * n, 1.0) << n;
        EXPECT_EQ(frame.GetMediaTime(), n * 400'000) << n;
        EXPECT_EQ(dynamic_cast<ITime&>(*reader.Output("outputtime")).GetValue(), n * 400'000) << n;
    }
}

TEST(VideoFileReader, StillImagesAreTheirExtensionsSubstringsAndPlayAtNoRate)
{
    const TestFolder folder;
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
        int tolerance;
    };
    const Case cases[] = {{"still.png", FIF_PNG, 0}, {"still.tif", FIF_TIFF, 0}, {"STILL.JPG", FIF_JPEG, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CVideoFileReaderImpl2::IsImageFile(c.name));
        DrivenBlock reader(kReader, "system");
        ValueEvents events(reader.Block());
        ASSERT_TRUE(reader.SetString("filename", WriteStill(folder, c.name, c.format, 16, 8)));
        ASSERT_TRUE(reader.Start());
        EXPECT_EQ(Size(reader).width, 16);
        EXPECT_EQ(Size(reader).height, 8);
        EXPECT_EQ(Fps(reader), 0.0);
        EXPECT_GE(events.Count("fps"), 1);
        ASSERT_TRUE(reader.Execute());
        EXPECT_TRUE(reader.Renewed("cued_file"));
        IImage& frame = Frame(reader);
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const Rgb& expected = kQuadrants[qy][qx];
                const int x = qx * 8 + 4;
                const int y = qy * 4 + 2;
                EXPECT_NEAR(Sample(frame, x, y, 0), expected.blue, c.tolerance) << x << ", " << y;
                EXPECT_NEAR(Sample(frame, x, y, 1), expected.green, c.tolerance) << x << ", " << y;
                EXPECT_NEAR(Sample(frame, x, y, 2), expected.red, c.tolerance) << x << ", " << y;
            }
        EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
    }
    for (const char* name : {"a.bmp", "a.gif", "a.jpeg", "a.tiff", "a.jpe", "a.PNG"})
        EXPECT_TRUE(CVideoFileReaderImpl2::IsImageFile(name)) << name;
    for (const char* name : {"", "a.avi", "a.mkv", "png", "a.pn g", "folder.png/movie"})
        EXPECT_FALSE(CVideoFileReaderImpl2::IsImageFile(name)) << name;
}

TEST(VideoFileReader, AStillWithAlphaLastIsReadAs32BitsAndAnOddWidthLosesItsLastColumn)
{
    const TestFolder folder;
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", WriteStill(folder, "odd.png", FIF_PNG, 9, 4)));
    ASSERT_TRUE(reader.SetInt("color_model", COLOR_MODEL_BGRA));
    ASSERT_TRUE(SetSize(reader, 8, 4));
    ASSERT_TRUE(reader.SetInt("interpolation", 0));
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(reader.Execute());
    IImage& frame = Frame(reader);
    ASSERT_EQ(frame.GetChannelCount(), 4);
    // Eight columns of the file's nine: four of each colour.
    for (int x = 0; x < 8; ++x) {
        const Rgb& expected = kQuadrants[0][x < 4 ? 0 : 1];
        EXPECT_EQ(Sample(frame, x, 0, 0), expected.blue) << x;
        EXPECT_EQ(Sample(frame, x, 0, 2), expected.red) << x;
    }
}

TEST(VideoFileReader, FilesThatCannotBeReadGiveBlackFramesAtNoRate)
{
    const TestFolder folder;
    folder.Write("empty.avi", "");
    std::filesystem::create_directory(folder / "folder.avi");
    const std::string fifo = folder / "fifo.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::exists(fifo));
    struct Case {
        const char* name;
        std::string path;
        bool warned;
    };
    // A missing file to play is warned of, as every other that cannot be read.
    const Case cases[] = {{"missing", folder / "missing.avi", true},
                          {"empty", folder / "empty.avi", true},
                          {"folder", folder / "folder.avi", true},
                          {"fifo", fifo, true},
                          {"random bytes", MediaFile("random.bin"), true},
                          {"missing still", folder / "missing.png", true},
                          {"still of random bytes", [&] {
                               const std::string path = folder / "random.png";
                               std::filesystem::copy_file(MediaFile("random.bin"), path);
                               return path;
                           }(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock reader(kReader, "system");
        ASSERT_TRUE(reader.SetString("filename", c.path));
        // Bounded: a pipe with no writer is never opened.
        auto started = std::async(std::launch::async, [&] { return reader.Start(); });
        ASSERT_EQ(started.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        ASSERT_TRUE(started.get());
        EXPECT_EQ(Logged(reader, "Error opening file: "), c.warned);
        if (std::string(c.name).rfind("missing", 0) == 0) {
            EXPECT_TRUE(Logged(reader, "Error opening file: \"" + c.path + "\": No such file or directory"));
        }
        EXPECT_EQ(Fps(reader), 0.0);
        EXPECT_EQ(Size(reader).width, 720);
        EXPECT_EQ(Size(reader).height, 576);
        ASSERT_TRUE(reader.Execute());
        EXPECT_FALSE(reader.Renewed("cued_file"));
        EXPECT_TRUE(reader.Renewed("video_stream"));
        EXPECT_TRUE(IsBlack(Frame(reader)));
        EXPECT_EQ(Frame(reader).GetMediaTime(), 0);
    }
}

TEST(VideoFileReader, ATruncatedMovieNeitherHangsNorFails)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("truncated.avi")));
    auto run = std::async(std::launch::async, [&] {
        bool ok = reader.Start();
        for (int i = 0; i < 3 && ok; ++i)
            ok = reader.Execute();
        return ok;
    });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(run.get());
}

// ---- Refused settings -------------------------------------------------------------------

TEST(VideoFileReader, PlanarOutputsAndBadSynchronisationFailInit)
{
    struct Case {
        const char* name;
        std::function<void(DrivenBlock&)> set;
        const char* message;
    };
    const Case cases[] = {
        {"I420", [](DrivenBlock& r) { r.SetInt("color_model", COLOR_MODEL_I420); },
         "3: The colour model \"I420\" is planar: the video file reader gives it no frames; choose a packed one "
         "(YUV, YUYV, UYVY or another)\n"},
        {"YV12", [](DrivenBlock& r) { r.SetInt("color_model", COLOR_MODEL_YV12); },
         "3: The colour model \"YV12\" is planar: the video file reader gives it no frames; choose a packed one "
         "(YUV, YUYV, UYVY or another)\n"},
        {"master without id", [](DrivenBlock& r) { r.SetInt("sync_type", 1); }, "3: Invalid Master ID"},
        {"slave without id", [](DrivenBlock& r) { r.SetInt("sync_type", 2); }, "3: Invalid Master ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock reader(kReader, "system");
        ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_ffv1.mkv")));
        c.set(reader);
        EXPECT_FALSE(reader.Start());
        EXPECT_NE(std::find(reader.messages.begin(), reader.messages.end(), c.message), reader.messages.end())
            << (reader.messages.empty() ? "" : reader.messages.back());
    }
}

TEST(VideoFileReader, TwoMastersOfOneIdFailAndTheIdIsFreeAgainAfterDone)
{
    DrivenBlock first(kReader, "system");
    DrivenBlock second(kReader, "system");
    for (DrivenBlock* reader : {&first, &second}) {
        ASSERT_TRUE(reader->SetInt("sync_type", 1));
        ASSERT_TRUE(reader->SetString("master_id", "twin"));
    }
    ASSERT_TRUE(first.Start());
    EXPECT_FALSE(second.Start());
    EXPECT_NE(std::find(second.messages.begin(), second.messages.end(), "3: Master already exists"),
              second.messages.end());
    second.Finish();
    first.Finish();
    DrivenBlock third(kReader, "system");
    ASSERT_TRUE(third.SetInt("sync_type", 1));
    ASSERT_TRUE(third.SetString("master_id", "twin"));
    EXPECT_TRUE(third.Start());
}

TEST(VideoFileReader, TheDecoderLayoutsAreTriedInTheColourModelsOrder)
{
    using enum media::MediaSubtype;
    using media::DecoderCandidates;
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_BW),
              (std::vector<media::MediaSubtype>{RGB24, RGB32, ARGB32, YV12, YUY2, YUYV, UYVY}));
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_YUV),
              (std::vector<media::MediaSubtype>{RGB24, RGB32, ARGB32, AYUV, YUY2, YUYV, UYVY, YV12}));
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_UYVY),
              (std::vector<media::MediaSubtype>{UYVY, YUY2, YUYV, RGB24, RGB32, ARGB32}));
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_YUVA),
              (std::vector<media::MediaSubtype>{ARGB32, RGB24, YUY2, YUYV, UYVY, YV12}));
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_BGRA), DecoderCandidates(COLOR_MODEL_RGBA));
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_RGB), DecoderCandidates(COLOR_MODEL_BGR));
    // The models no layout holds take the frame's BGR (BGRA with alpha),
    // which the image converts into them.
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_HSV), (std::vector<media::MediaSubtype>{RGB24, RGB32, ARGB32}));
    EXPECT_EQ(DecoderCandidates(COLOR_MODEL_HSVA), (std::vector<media::MediaSubtype>{RGB32, ARGB32, RGB24}));
    for (std::int32_t model : {13, 14, 15, 16, 17, -1})
        EXPECT_TRUE(DecoderCandidates(model).empty()) << model;
    // Each model's output comes from its first layout that opens the movie.
    for (std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_YUV, COLOR_MODEL_YUYV, COLOR_MODEL_UYVY,
                               COLOR_MODEL_BGRA, COLOR_MODEL_YUVA}) {
        SCOPED_TRACE(model);
        DrivenBlock reader(kReader, "system");
        ASSERT_TRUE(reader.SetString("filename", MediaFile("bright_ffv1.mkv")));
        ASSERT_TRUE(reader.SetInt("color_model", model));
        ASSERT_TRUE(reader.Start());
        ASSERT_TRUE(reader.Execute());
        EXPECT_TRUE(reader.Renewed("cued_file"));
        EXPECT_EQ(Frame(reader).GetColorModel(), model);
        EXPECT_EQ(Frame(reader).GetWidth(), 64);
    }
}

// The bytes of one row of an image of the colour model and 8-bit pixels.
std::int32_t RowBytes(std::int32_t model, std::int32_t width)
{
    switch (model) {
    case COLOR_MODEL_BW: return width;
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY: return 2 * width;
    case COLOR_MODEL_RGB:
    case COLOR_MODEL_BGR:
    case COLOR_MODEL_YUV:
    case COLOR_MODEL_HSV: return 3 * width;
    default: return 4 * width;
    }
}

// Every colour model the reader offers gives frames: the first frame in the
// model is ffmpeg's frame of the movie (its RGB, kept losslessly) brought
// into the model by the image datatype's own conversion, as any image is;
// the two planar models and the four with the alpha first, which the reader
// cannot give (the image converts nothing into the latter), are refused at
// Init naming the model.
TEST(VideoFileReader, EveryColourModelGivesItsFramesOrIsRefusedAtInitNamingIt)
{
    const std::string movie = MediaFile("colour_ffv1.mkv");
    constexpr std::int32_t kWidth = 64;
    constexpr std::int32_t kHeight = 48;
    const std::vector<std::uint8_t> bgr = testing::DecodedByCommand(movie, "", "bgr24", 1);
    ASSERT_EQ(bgr.size(), static_cast<std::size_t>(3 * kWidth * kHeight));
    for (std::int32_t model = 0; model < COLOR_MODEL_NONE; ++model) {
        SCOPED_TRACE(model);
        DrivenBlock reader(kReader, "system");
        ASSERT_TRUE(reader.SetString("filename", movie));
        ASSERT_TRUE(reader.SetInt("color_model", model));
        const bool planar = model == COLOR_MODEL_I420 || model == COLOR_MODEL_YV12;
        const bool alphaFirst = model >= COLOR_MODEL_ABGR;
        if (planar || alphaFirst) {
            EXPECT_FALSE(reader.Start());
            const char* names[] = {"I420", "YV12", "ABGR", "ARGB", "AYUV", "AHSV"};
            const std::string name = names[planar ? model - COLOR_MODEL_I420 : 2 + model - COLOR_MODEL_ABGR];
            const std::string refused =
                planar ? "3: The colour model \"" + name +
                             "\" is planar: the video file reader gives it no frames; choose a packed one (YUV, "
                             "YUYV, UYVY or another)\n"
                       : "3: The colour model \"" + name +
                             "\" has its alpha first, and the image brings no frame into it: the video file reader "
                             "gives it no frames; choose one with the alpha last (BGRA, RGBA, YUVA or HSVA)\n";
            EXPECT_NE(std::find(reader.messages.begin(), reader.messages.end(), refused), reader.messages.end())
                << ::testing::PrintToString(reader.messages);
            continue;
        }
        ASSERT_TRUE(reader.Start()) << ::testing::PrintToString(reader.messages);
        ASSERT_TRUE(reader.Execute()) << ::testing::PrintToString(reader.messages);
        IImage& frame = Frame(reader);
        ASSERT_EQ(frame.GetColorModel(), model);
        ASSERT_EQ(frame.GetWidth(), kWidth);
        ASSERT_EQ(frame.GetHeight(), kHeight);
        // ffmpeg's frame, brought into the model by a fresh image.
        const counted_ref<IDatatype> made(testing::Services().CreateDatatype("base", "image"));
        const counted_ref<IDatatypeInitInfo> info(testing::Services().CreateDatatypeInitInfo("base", "image"));
        auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
        format.SetColorModel(model);
        format.SetPixelModel(PIXEL_MODEL_8U);
        format.SetWidth(kWidth);
        format.SetHeight(kHeight);
        made->Init(info.get());
        auto& reference = dynamic_cast<IImage&>(*made.get());
        try {
            dynamic_cast<IImageConversion&>(*made.get())
                .ConvertFromBuffer(bgr.data(), kWidth, kHeight, 3 * kWidth, COLOR_MODEL_BGR, PIXEL_MODEL_8U,
                                   INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
        } catch (const IException& e) {
            ADD_FAILURE() << "the image does not convert BGR into the model: " << e.GetDescription();
            continue;
        }
        const std::int32_t bytes = RowBytes(model, kWidth);
        std::int32_t differing = 0;
        for (std::int32_t y = 0; y < kHeight; ++y) {
            const auto* got = static_cast<const std::uint8_t*>(frame.GetBuffer()) + y * frame.GetStep();
            const auto* want = static_cast<const std::uint8_t*>(reference.GetBuffer()) + y * reference.GetStep();
            for (std::int32_t i = 0; i < bytes; ++i)
                differing += got[i] != want[i];
        }
        EXPECT_EQ(differing, 0) << "of " << bytes * kHeight << " bytes";
        // Not a black frame: the pattern's colours are there.
        const auto* first = static_cast<const std::uint8_t*>(frame.GetBuffer());
        EXPECT_NE(std::count(first, first + bytes, std::uint8_t{0}), bytes);
    }
}

// ---- Stored signatures ------------------------------------------------------------------

TEST(StoredVideoFileReader, OlderSignaturesAreRebuiltWithTheirSettingsCarried)
{
    using testing::Pins;
    struct Case {
        const char* name;
        std::function<void(IBlock*)> change;
        std::int32_t colorModel;
        std::int32_t letterbox;
    };
    auto addBool = [](IBlock* block, const char* id, bool value) {
        IParameterPinSignature* parameter =
            Pins(block).AddParameterEx(id, id, "", "kernel", "bool", "", "", nullptr, 0);
        dynamic_cast<IBool&>(*parameter->GetDatatype()).SetValue(value);
    };
    const Case cases[] = {
        {"as saved", [](IBlock*) {}, COLOR_MODEL_BGR, 1},
        {"null_roi", [&](IBlock* b) { addBool(b, "null_roi", true); }, COLOR_MODEL_BGR, 1},
        {"has_alpha",
         [&](IBlock* b) {
             ASSERT_TRUE(testing::SetInt(b, "letterbox_mode", 3));
             addBool(b, "has_alpha", true);
         },
         COLOR_MODEL_BGRA, 3},
        {"has_alpha false", [&](IBlock* b) { addBool(b, "has_alpha", false); }, COLOR_MODEL_BGR, 1},
        // Signatures with the aspect-ratio flag had no letterbox mode.
        {"keep_aspect_ratio false",
         [&](IBlock* b) {
             addBool(b, "keep_aspect_ratio", false);
             ASSERT_NE(Pins(b).RemoveParameter("letterbox_mode"), nullptr);
         },
         COLOR_MODEL_BGR, 0},
        {"keep_aspect_ratio true",
         [&](IBlock* b) {
             ASSERT_TRUE(testing::SetInt(b, "letterbox_mode", 5));
             addBool(b, "keep_aspect_ratio", true);
             ASSERT_NE(Pins(b).RemoveParameter("letterbox_mode"), nullptr);
         },
         COLOR_MODEL_BGR, 1},
        {"fps at run time",
         [](IBlock* b) { Pins(b).GetParameters()->GetItem("fps")->SetRunTime(true); }, COLOR_MODEL_BGR, 1},
    };
    const TestFolder folder;
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RunningPatch patch;
        IBlock* reader = patch.Add("system", kReader, "reader");
        ASSERT_NE(reader, nullptr);
        c.change(reader);
        testing::Held<IPatch> loaded =
            testing::SavedAndLoaded(patch.Patch(), folder / ("reader" + std::to_string(++file) + ".qevx"));
        IBlock* block = testing::Labelled(*loaded.get(), "reader");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(testing::ParameterInt(block, "color_model"), c.colorModel);
        for (const char* old : {"null_roi", "has_alpha", "keep_aspect_ratio"})
            EXPECT_FALSE(Pins(block).GetParameters()->Contains(old)) << old;
        EXPECT_FALSE(Pins(block).GetParameters()->GetItem("fps")->IsRunTime());
        // Without a stored letterbox mode, the one the aspect-ratio flag gave.
        EXPECT_EQ(testing::ParameterInt(block, "letterbox_mode"), c.letterbox);
    }
}

// ---- New files while running ------------------------------------------------------------

// Executions until the frame's level is near the level (or 20 s have gone);
// the levels of the frames before it.
std::vector<double> ExecuteUntilLevel(DrivenBlock& reader, double level, bool* cuedWithIt)
{
    std::vector<double> before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(reader.Execute());
        const bool cued = reader.Renewed("cued_file");
        const double shown = Level(Frame(reader));
        if (std::abs(shown - level) < 2.0) {
            *cuedWithIt = cued;
            return before;
        }
        EXPECT_FALSE(cued);
        before.push_back(shown);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the level " << level << " never came";
    return before;
}

TEST(VideoFileReader, ANewFileTakesTheOldOnesPlaceBetweenTwoExecutions)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_ffv1.mkv")));
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(reader.Execute());
    EXPECT_TRUE(reader.Renewed("cued_file"));
    ASSERT_TRUE(reader.SetString("filename", MediaFile("bright_ffv1.mkv")));
    bool cued = false;
    // The old movie goes on, frame after frame, until the new one is in.
    const std::vector<double> before = ExecuteUntilLevel(reader, 200.0, &cued);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(before[i], 4.0 * double(i + 1), 1.0) << i;
    EXPECT_TRUE(cued);
    ASSERT_TRUE(reader.Execute());
    EXPECT_NEAR(Level(Frame(reader)), 200.0, 2.0);
    EXPECT_FALSE(reader.Renewed("cued_file"));
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
}

TEST(VideoFileReader, AFileThatNoLayoutOpensLeavesTheCurrentMovieSilently)
{
    const TestFolder folder;
    folder.Write("empty.mkv", "");
    const std::string fifo = folder / "fifo.mkv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {MediaFile("random.bin"), MediaFile("audio.wav"), folder / "empty.mkv", folder.Path(), fifo}) {
        SCOPED_TRACE(path);
        DrivenBlock reader(kReader, "system");
        ValueEvents events(reader.Block());
        ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_ffv1.mkv")));
        ASSERT_TRUE(reader.Start());
        ASSERT_TRUE(reader.Execute());
        EXPECT_TRUE(reader.Renewed("cued_file"));
        const int fpsEvents = events.Count("fps");
        ASSERT_TRUE(reader.SetString("filename", path));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (int n = 1; n < 5; ++n) {
            ASSERT_TRUE(reader.Execute());
            EXPECT_NEAR(Level(Frame(reader)), 4.0 * n, 1.0) << n;
            EXPECT_FALSE(reader.Renewed("cued_file"));
        }
        EXPECT_DOUBLE_EQ(Fps(reader), 25.0);
        EXPECT_EQ(events.Count("fps"), fpsEvents);
        // The opening that failed left the file not ready.
        auto* status = dynamic_cast<IMMReaderStatusCheck*>(reader.Block());
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(status->IsFileReady());
        EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
    }
}

TEST(VideoFileReader, AMasterWhoseSlaveNeverGetsReadyKeepsItsMovieAndSaysSo)
{
    DrivenBlock master(kReader, "system");
    ASSERT_TRUE(master.SetString("filename", MediaFile("grey_ffv1.mkv")));
    ASSERT_TRUE(master.SetInt("sync_type", 1));
    ASSERT_TRUE(master.SetString("master_id", "waiting master"));
    ASSERT_TRUE(master.Start());
    ASSERT_TRUE(master.Execute());
    EXPECT_TRUE(master.Renewed("cued_file"));
    // A slave given a file that no layout opens never reports ready again.
    DrivenBlock slave(kReader, "system");
    ASSERT_TRUE(slave.SetString("filename", MediaFile("grey_ffv1.mkv")));
    ASSERT_TRUE(slave.SetInt("sync_type", 2));
    ASSERT_TRUE(slave.SetString("master_id", "waiting master"));
    ASSERT_TRUE(slave.Start());
    ASSERT_TRUE(slave.SetString("filename", MediaFile("random.bin")));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(master.SetString("filename", MediaFile("bright_ffv1.mkv")));
    // Meanwhile the old movie plays on.
    for (int n = 1; n < 4; ++n) {
        ASSERT_TRUE(master.Execute());
        EXPECT_NEAR(Level(Frame(master)), 4.0 * n, 1.0) << n;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(master.WaitForMessage("waiting master"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, CVideoFileReaderImpl2::kSlaveWaitLimit);
    EXPECT_LT(waited, CVideoFileReaderImpl2::kSlaveWaitLimit + std::chrono::seconds(5));
    for (int n = 4; n < 7; ++n) {
        ASSERT_TRUE(master.Execute());
        EXPECT_NEAR(Level(Frame(master)), 4.0 * n, 1.0) << n;
        EXPECT_FALSE(master.Renewed("cued_file"));
    }
}

}  // namespace video_file_reader_test
}  // namespace Qev
