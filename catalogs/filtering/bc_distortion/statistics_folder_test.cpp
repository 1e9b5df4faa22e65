// The statistics folder of the brightness/chromaticity model: the image file's
// bytes, the archive's form, a folder saved and read back into a model that
// classifies as the trained one, an archive in an older header form, and the
// folders a reader must refuse.
#include "catalogs/filtering/bc_distortion/statistics_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/filtering/testing/synthetic_scene.h"
#include "common/files/test_folder.h"

namespace statistics_folder_test {

using namespace Qev::filtering;
using Qev::filtering::testing::SceneFrame;
using Qev::filtering::testing::SyntheticScene;
using tqc::testing::TestFolder;

std::string Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Word(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string Failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(ImageFile, HoldsTheRecordThePaddedRowsAndTheAttributeWord)
{
    const TestFolder folder;
    FloatImage image(2, 1, 1);
    image.Row(0)[0] = 1.5f;
    image.Row(0)[1] = -2.0f;
    ASSERT_TRUE(SaveImageFile(image, 0, folder / "a.qevimg"));
    std::string expected = Word(28);
    for (std::uint32_t v : {0u, 2u, 1u, 3u, static_cast<std::uint32_t>(image.Step()), 0u, 0u})
        expected += Word(v);
    expected += Word(static_cast<std::uint32_t>(image.Step()) + 4);
    std::string row(static_cast<std::size_t>(image.Step()), '\0');
    std::memcpy(row.data(), image.Row(0), 8);
    expected += row + Word(0);
    EXPECT_EQ(Bytes(folder / "a.qevimg"), expected);

    std::int32_t model = -1;
    const FloatImage back = LoadImageFile(folder / "a.qevimg", &model);
    EXPECT_EQ(model, 0);
    ASSERT_EQ(back.Width(), 2);
    EXPECT_EQ(back.Row(0)[0], 1.5f);
    EXPECT_EQ(back.Row(0)[1], -2.0f);
    // A 24-byte record (no has-alpha word) reads as well.
    std::string shortRecord = Word(24) + expected.substr(4, 24) + expected.substr(4 + 28);
    Put(folder / "short.qevimg", shortRecord);
    EXPECT_EQ(LoadImageFile(folder / "short.qevimg", &model).Row(0)[1], -2.0f);
    // A folder that cannot be written: no file, no exception.
    EXPECT_FALSE(SaveImageFile(image, 0, folder / "missing/a.qevimg"));
}

TEST(ImageFile, AReaderRefusesFilesThatDoNotHoldWhatTheySay)
{
    const TestFolder folder;
    FloatImage image(3, 2, 3);
    image.Fill(7.0f);
    ASSERT_TRUE(SaveImageFile(image, 1, folder / "good.qevimg"));
    const std::string good = Bytes(folder / "good.qevimg");
    const auto with = [&](std::size_t at, std::uint32_t v) {
        std::string b = good;
        b.replace(at, 4, Word(v));
        return b;
    };
    const std::size_t n2 = 4 + 28;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "is cut short"},
        {"record length 100", with(0, 100), "init-info record of 100 bytes"},
        {"record length 4 GiB", with(0, 0xFFFFFFF0u), "init-info record of"},
        {"zero width", with(8, 0), "has no pixels"},
        {"negative height", with(12, 0xFFFFFFFFu), "has no pixels"},
        {"8-bit samples", with(16, 0), "does not hold float samples"},
        {"alpha colour model", with(4, 10), "is not a grey, RGB or BGR image"},
        {"step shorter than a row", with(20, 8), "has rows of 8 bytes"},
        {"pixel block of 4 GiB", with(n2, 0xFFFFFFF0u), "has a pixel block of"},
        {"pixel block one short", with(n2, static_cast<std::uint32_t>(image.Step() * 2 + 3)), "has a pixel block of"},
        {"pixels cut short", good.substr(0, good.size() - 10), "is cut short"},
        {"attribute word missing", good.substr(0, good.size() - 4), "is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(folder / "bad.qevimg", c.bytes);
        std::int32_t model = 0;
        EXPECT_NE(Failure([&] { LoadImageFile(folder / "bad.qevimg", &model); }).find(c.reason), std::string::npos)
            << Failure([&] { LoadImageFile(folder / "bad.qevimg", &model); });
    }
    std::int32_t model = 0;
    EXPECT_NE(Failure([&] { LoadImageFile(folder / "none.qevimg", &model); }).find("cannot be opened"),
              std::string::npos);
}

// A model trained on a small synthetic scene.
BrightnessChromaticityModel Trained(int w, int h)
{
    const SyntheticScene scene(w, h);
    BrightnessChromaticityModel model;
    model.StartTraining(w, h);
    for (unsigned i = 0; i < 12; ++i)
        model.AddTrainingImage({scene.Empty(i).pixels.data(), w * 3}, {w, h}, 12);
    model.ComputeStatistics({});
    return model;
}

std::vector<std::uint8_t> Foreground(BrightnessChromaticityModel& model, const SceneFrame& frame, int w, int h)
{
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
    model.SubtractBackground({frame.pixels.data(), w * 3}, {w, h}, {{mask.data(), w}, {}, {}},
                             {model.SuggestedThresholds(), false, 1.0});
    return mask;
}

TEST(StatisticsFolder, ASavedModelReadBackClassifiesAsTheTrainedOne)
{
    const TestFolder folder;
    const int w = 36, h = 20;
    BrightnessChromaticityModel trained = Trained(w, h);
    SaveTrainingData(trained, 2, folder.Path());
    for (const char* name : {"statistics.xml", "mean.qevimg", "standard_deviation.qevimg", "variance.qevimg",
                             "brightness_rms.qevimg", "chromaticity_rms.qevimg"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;

    const std::string archive = Bytes(folder / "statistics.xml");
    const std::vector<std::string> inOrder = {
        "<statistics class_id=\"0\" tracking_level=\"0\" version=\"0\">", "<width>36</width>", "<height>20</height>",
        "<tauCD>", "<tauAlpha1>", "<tauAlpha2>", "<tauAlphaLow>", "<meanFilename>mean.qevimg</meanFilename>",
        "<standardDeviationFilename>standard_deviation.qevimg</standardDeviationFilename>",
        "<varianceFilename>variance.qevimg</varianceFilename>",
        "<brightnessRMSFilename>brightness_rms.qevimg</brightnessRMSFilename>",
        "<chromaticityRMSFilename>chromaticity_rms.qevimg</chromaticityRMSFilename>", "</statistics>"};
    std::size_t at = 0;
    for (const std::string& part : inOrder) {
        const std::size_t found = archive.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << archive;
        at = found + part.size();
    }

    TrainingData data = LoadTrainingData(folder.Path());
    EXPECT_EQ(data.colorModel, 2);
    EXPECT_EQ(data.record.tauCD, trained.SuggestedThresholds().tauCD);
    EXPECT_EQ(data.record.tauAlphaLow, trained.SuggestedThresholds().tauAlphaLow);
    BrightnessChromaticityModel loaded;
    const CStatisticsSerializationInfo& r = data.record;
    loaded.InstallStatistics(std::move(data.statistics), {r.tauCD, r.tauAlpha1, r.tauAlpha2, r.tauAlphaLow});
    const SyntheticScene scene(w, h);
    const SceneFrame busy = scene.Busy(30);
    EXPECT_EQ(Foreground(loaded, busy, w, h), Foreground(trained, busy, w, h));

    // Saved again into the same folder: all six files replaced by the same bytes.
    const std::string mean = Bytes(folder / "mean.qevimg");
    SaveTrainingData(loaded, 2, folder.Path());
    EXPECT_EQ(Bytes(folder / "mean.qevimg"), mean);
    EXPECT_EQ(Bytes(folder / "statistics.xml"), archive);
}

// A 3 x 2 model of known statistics: channel c of pixel (x, y) has the mean
// 100 + 10 y + 3 x + c and the deviation 2 + y + x / 4 + c / 8, the
// normalisers 0.5 + x / 8 + y / 4 and 0.75 + x / 16 + y / 2, the thresholds
// -2.5, -0.75, 1.25 and -20; every value is exact in single precision. The
// archive writes the thresholds in scientific form with 17 digits, as the
// XML archive of Boost 1.74 writes a double.
constexpr int kGoldenWidth = 3;
constexpr int kGoldenHeight = 2;

float GoldenMean(int x, int y, int c) { return 100.0f + 10.0f * y + 3.0f * x + c; }
float GoldenDeviation(int x, int y, int c) { return 2.0f + y + x / 4.0f + c / 8.0f; }
float GoldenVariance(int x, int y, int c) { return GoldenDeviation(x, y, c) * GoldenDeviation(x, y, c); }
float GoldenBrightness(int x, int y, int) { return 0.5f + x / 8.0f + y / 4.0f; }
float GoldenChromaticity(int x, int y, int) { return 0.75f + x / 16.0f + y / 2.0f; }

FloatImage GoldenImage(int channels, float (*value)(int, int, int))
{
    FloatImage image(kGoldenWidth, kGoldenHeight, channels);
    for (int y = 0; y < kGoldenHeight; ++y)
        for (int x = 0; x < kGoldenWidth; ++x)
            for (int c = 0; c < channels; ++c)
                image.Row(y)[x * channels + c] = value(x, y, c);
    return image;
}

// The file the reader expects of such an image, built from the samples: the
// record, the rows padded with zeros to the step, the attribute word 0.
std::string GoldenImageFile(int channels, std::int32_t colorModel, int step, float (*value)(int, int, int))
{
    std::string bytes = Word(28);
    for (int v : {colorModel, kGoldenWidth, kGoldenHeight, 3, step, 0, 0})
        bytes += Word(static_cast<std::uint32_t>(v));
    bytes += Word(static_cast<std::uint32_t>(step * kGoldenHeight + 4));
    for (int y = 0; y < kGoldenHeight; ++y) {
        std::string row(static_cast<std::size_t>(step), '\0');
        for (int x = 0; x < kGoldenWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                const float sample = value(x, y, c);
                std::uint32_t bits = 0;
                std::memcpy(&bits, &sample, 4);
                row.replace(static_cast<std::size_t>(4 * (x * channels + c)), 4, Word(bits));
            }
        bytes += row;
    }
    return bytes + Word(0);
}

// The saved folder holds nothing of the clock: the same model saved twice, a
// second apart, gives these six files byte for byte.
TEST(StatisticsFolder, TheSavedFolderHoldsTheGoldenFiles)
{
    BrightnessChromaticityModel model;
    model.InstallStatistics({GoldenImage(3, GoldenMean), GoldenImage(3, GoldenDeviation),
                             GoldenImage(3, GoldenVariance), GoldenImage(1, GoldenBrightness),
                             GoldenImage(1, GoldenChromaticity)},
                            {-2.5, -0.75, 1.25, -20.0});
    const std::string archive =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        "<statistics class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
        "\t<width>3</width>\n"
        "\t<height>2</height>\n"
        "\t<tauCD>-2.50000000000000000e+00</tauCD>\n"
        "\t<tauAlpha1>-7.50000000000000000e-01</tauAlpha1>\n"
        "\t<tauAlpha2>1.25000000000000000e+00</tauAlpha2>\n"
        "\t<tauAlphaLow>-2.00000000000000000e+01</tauAlphaLow>\n"
        "\t<meanFilename>mean.qevimg</meanFilename>\n"
        "\t<standardDeviationFilename>standard_deviation.qevimg</standardDeviationFilename>\n"
        "\t<varianceFilename>variance.qevimg</varianceFilename>\n"
        "\t<brightnessRMSFilename>brightness_rms.qevimg</brightnessRMSFilename>\n"
        "\t<chromaticityRMSFilename>chromaticity_rms.qevimg</chromaticityRMSFilename>\n"
        "</statistics>\n"
        "</boost_serialization>\n\n";
    const int colourStep = model.GetStatistics().mean.Step();
    const int greyStep = model.GetStatistics().brightnessRMS.Step();
    ASSERT_GE(colourStep, kGoldenWidth * 3 * 4);
    ASSERT_GE(greyStep, kGoldenWidth * 4);
    const struct {
        const char* name;
        std::string bytes;
    } golden[] = {
        {"statistics.xml", archive},
        {"mean.qevimg", GoldenImageFile(3, 2, colourStep, GoldenMean)},
        {"standard_deviation.qevimg", GoldenImageFile(3, 2, colourStep, GoldenDeviation)},
        {"variance.qevimg", GoldenImageFile(3, 2, colourStep, GoldenVariance)},
        {"brightness_rms.qevimg", GoldenImageFile(1, 0, greyStep, GoldenBrightness)},
        {"chromaticity_rms.qevimg", GoldenImageFile(1, 0, greyStep, GoldenChromaticity)},
    };
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        const TestFolder folder;
        SaveTrainingData(model, 2, folder.Path());
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            ++files;
        EXPECT_EQ(files, std::size(golden));
        for (const auto& file : golden)
            EXPECT_EQ(Bytes(folder / file.name), file.bytes) << file.name;
    }
}

TEST(StatisticsFolder, AnArchiveInTheOlderHeaderFormLoads)
{
    const TestFolder folder;
    const int w = 8, h = 6;
    BrightnessChromaticityModel trained = Trained(w, h);
    SaveTrainingData(trained, 1, folder.Path());
    std::string archive = Bytes(folder / "statistics.xml");
    const std::size_t version = archive.find("signature=\"serialization::archive\" version=\"");
    ASSERT_NE(version, std::string::npos) << archive;
    const std::size_t start = version + std::string("signature=\"serialization::archive\" version=\"").size();
    archive.replace(start, archive.find('"', start) - start, "10");
    Put(folder / "statistics.xml", archive);
    EXPECT_EQ(LoadTrainingData(folder.Path()).record.width, 8);
}

TEST(StatisticsFolder, FoldersThatCannotBeTrustedAreRefused)
{
    const int w = 12, h = 8;
    BrightnessChromaticityModel trained = Trained(w, h);
    const auto edit = [](const std::string& path, const std::function<std::string(std::string)>& change) {
        Put(path, change(Bytes(path)));
    };
    const auto rename = [](const std::string& from, const std::string& to) {
        return [=](std::string text) {
            text.replace(text.find(from), from.size(), to);
            return text;
        };
    };
    const struct {
        const char* name;
        std::function<void(const TestFolder&)> spoil;
        const char* reason;
    } cases[] = {
        {"no archive", [](const TestFolder& f) { std::filesystem::remove(f / "statistics.xml"); },
         "Cannot open input file"},
        {"a malformed archive", [&](const TestFolder& f) { Put(f / "statistics.xml", "<statistics>"); },
         "Cannot open input file"},
        {"a missing image", [](const TestFolder& f) { std::filesystem::remove(f / "variance.qevimg"); },
         "variance.qevimg cannot be opened"},
        {"a truncated image",
         [&](const TestFolder& f) { edit(f / "mean.qevimg", [](std::string b) { return b.substr(0, b.size() - 9); }); },
         "mean.qevimg is cut short"},
        {"an oversized length",
         [&](const TestFolder& f) {
             edit(f / "brightness_rms.qevimg", [](std::string b) { return b.replace(32, 4, Word(0x7FFFFFF0u)); });
         },
         "has a pixel block of"},
        {"an image of another size",
         [&](const TestFolder& f) { SaveImageFile(FloatImage(w, h + 1, 1), 0, f / "chromaticity_rms.qevimg"); },
         "12 x 9 pixels, the statistics 12 x 8"},
        {"a colour image where a grey one belongs",
         [&](const TestFolder& f) { SaveImageFile(trained.GetStatistics().mean, 1, f / "chromaticity_rms.qevimg"); },
         "has the wrong colour model"},
        {"a name out of the folder",
         [&](const TestFolder& f) { edit(f / "statistics.xml", rename("mean.qevimg", "../x.qevimg")); },
         "\"../x.qevimg\", which is not in the folder"},
        {"an absolute name",
         [&](const TestFolder& f) { edit(f / "statistics.xml", rename("variance.qevimg", "/etc/passwd")); },
         "not in the folder"},
        {"a name with a backslash",
         [&](const TestFolder& f) { edit(f / "statistics.xml", rename("mean.qevimg", "..\\x.qevimg")); },
         "not in the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        SaveTrainingData(trained, 1, folder.Path());
        c.spoil(folder);
        const std::string failure = Failure([&] { LoadTrainingData(folder.Path()); });
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
    // An archive naming other files reads them.
    const TestFolder folder;
    SaveTrainingData(trained, 1, folder.Path());
    std::filesystem::rename(folder / "mean.qevimg", folder / "other.qevimg");
    edit(folder / "statistics.xml", rename("<meanFilename>mean.qevimg", "<meanFilename>other.qevimg"));
    EXPECT_EQ(Failure([&] { LoadTrainingData(folder.Path()); }), "");
}

TEST(StatisticsFolder, StoredWindowsFoldersAndTheOldDefaultNameTheirFolders)
{
    const struct {
        const char* stored;
        const char* folder;
    } cases[] = {
        {"", ""},
        {"C:\\", ""},
        {"/home/user/patches/C:\\", "/home/user/patches/"},
        {"stats\\office", "stats/office"},
        {"/data/stats", "/data/stats"},
        {"D:\\stats", "D:/stats"},
        {"/data/ABC:\\", "/data/ABC:/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatisticsFolderOf(c.stored), c.folder) << c.stored;
    EXPECT_EQ(JoinPath("", "statistics.xml"), "statistics.xml");
    EXPECT_EQ(JoinPath("/data/", "statistics.xml"), "/data/statistics.xml");
    EXPECT_EQ(JoinPath("/data", "statistics.xml"), "/data/statistics.xml");
}

TEST(StatisticsFolder, AnArchiveThatCannotBeWrittenIsReported)
{
    const TestFolder folder;
    BrightnessChromaticityModel trained = Trained(8, 6);
    const std::string missing = folder / "missing";
    EXPECT_EQ(Failure([&] { SaveTrainingData(trained, 1, missing); }),
              "Cannot open output file " + missing + "/statistics.xml: the folder \"" + missing + "\" does not exist\n");
}

}  // namespace statistics_folder_test
