// The brightness/chromaticity background subtraction block made by the
// kernel and driven through its hooks: the inputs it refuses, its working
// modes and status, its commands, and a stored block of an older version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/filtering/bc_distortion/bc_model.h"
#include "catalogs/filtering/testing/synthetic_scene.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace bc_distortion_block_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::filtering::testing::SceneFrame;
using Qev::filtering::testing::SyntheticScene;
using tqc::testing::TestFolder;

constexpr const char* kClass = "bg_brightness_cromaticity_distortion";

Held<IDatatypeInitInfo> ImageInitInfo(std::int32_t colorModel, std::int32_t width, std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(PIXEL_MODEL_8U);
    image.SetWidth(width);
    image.SetHeight(height);
    image.SetClear(true);
    return info;
}

// The block with an image of the model and size on its input.
struct Subtraction {
    DrivenBlock block{kClass};
    IImage* input = nullptr;

    Subtraction(std::int32_t colorModel, int width, int height)
    {
        input = dynamic_cast<IImage*>(block.Feed("video_stream", "image", "base"));
        input->Init(ImageInitInfo(colorModel, width, height).get());
    }
    // The frame's pixels on the input, as a new value.
    void Put(const SceneFrame& frame)
    {
        const int rowBytes = input->GetWidth() * 3;
        for (int y = 0; y < input->GetHeight(); ++y)
            std::memcpy(static_cast<std::uint8_t*>(input->GetRoiData()) + y * input->GetStep(),
                        frame.pixels.data() + static_cast<std::size_t>(y) * rowBytes, static_cast<std::size_t>(rowBytes));
        Renew(input);
    }
    std::int32_t TrainingSetSize() { return dynamic_cast<IInt&>(*block.Output("training_set_size")).GetValue(); }
    bool Has(const std::string& message) const
    {
        return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
    }
    bool HasPrefix(const std::string& prefix) const
    {
        return std::any_of(block.messages.begin(), block.messages.end(),
                           [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
    }
};

TEST(BrightnessChromaticityBlock, RefusesGreyAndAlphaImagesAtInit)
{
    const struct {
        std::int32_t colorModel;
        const char* message;
    } cases[] = {
        {COLOR_MODEL_BW, "0: BC distrosion backgound subtraction blocks only works on RGB or RGBA images."},
        {COLOR_MODEL_RGBA, "0: Alpha channel is not supported\n"},
        {COLOR_MODEL_BGRA, "0: Alpha channel is not supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorModel);
        Subtraction s(c.colorModel, 16, 8);
        EXPECT_FALSE(s.block.Start());
        EXPECT_TRUE(s.Has(c.message)) << ::testing::PrintToString(s.block.messages);
    }
}

TEST(BrightnessChromaticityBlock, InAutoModeItCollectsTheTrainingSetThenTrainsOnceAndRuns)
{
    const SyntheticScene scene(32, 24);
    for (const std::int32_t colorModel : {COLOR_MODEL_RGB, COLOR_MODEL_BGR}) {
        SCOPED_TRACE(colorModel);
        Subtraction s(colorModel, 32, 24);
        ASSERT_TRUE(s.block.SetInt("training_set_size", 6));
        EXPECT_EQ(s.block.GetInt("working_mode"), 2);
        EXPECT_EQ(s.block.GetInt("status"), 0);
        ASSERT_TRUE(s.block.Start());
        EXPECT_EQ(s.block.GetInt("status"), 1);  // Init opened a training phase
        for (int i = 1; i <= 6; ++i) {
            s.Put(scene.Empty(static_cast<unsigned>(i)));
            ASSERT_TRUE(s.block.Execute());
            EXPECT_TRUE(s.block.Renewed("training_set_size"));
            EXPECT_EQ(s.TrainingSetSize(), i);
            EXPECT_EQ(s.block.GetInt("status"), 1);
        }
        EXPECT_FALSE(s.HasPrefix("1: Suggested parameters are:\n    tauCD = "));
        s.Put(scene.Busy(7));
        ASSERT_TRUE(s.block.Execute());
        EXPECT_EQ(s.block.GetInt("status"), 2);
        EXPECT_TRUE(s.HasPrefix("1: Suggested parameters are:\n    tauCD = "));
        EXPECT_FALSE(s.block.Renewed("training_set_size"));
        // No output is linked: no mask is written.
        EXPECT_FALSE(s.block.Renewed("foreground"));
        s.Put(scene.Busy(8));
        ASSERT_TRUE(s.block.Execute());
        EXPECT_EQ(s.block.GetInt("status"), 2);
        s.block.Finish();
        // Done discards the statistics by default.
        EXPECT_EQ(s.block.GetInt("status"), 0);
    }
}

TEST(BrightnessChromaticityBlock, InAutoModeAStaticSceneFailsTrainingAndTheSetSlidesUntilItTrains)
{
    const SyntheticScene scene(16, 12);
    Subtraction s(COLOR_MODEL_RGB, 16, 12);
    ASSERT_TRUE(s.block.SetInt("training_set_size", 4));
    ASSERT_TRUE(s.block.Start());
    const SceneFrame still = scene.Empty(0);
    for (int i = 0; i < 4; ++i) {
        s.Put(still);
        ASSERT_TRUE(s.block.Execute());
    }
    // The full set of equal images has no spread: the base reports the failure.
    s.Put(still);
    EXPECT_FALSE(s.block.Execute());
    EXPECT_TRUE(s.Has("4: Block base::bg_brightness_cromaticity_distortion: unhandled exception of type "
                      "std::exception in method Execute; exception message is Division by zero\n"))
        << ::testing::PrintToString(s.block.messages);
    EXPECT_EQ(s.block.GetInt("status"), 1);
    EXPECT_EQ(s.TrainingSetSize(), 4);
    // Each new image replaces the oldest before the next attempt.
    int executions = 0;
    while (s.block.GetInt("status") != 2 && executions < 6) {
        s.Put(scene.Empty(static_cast<unsigned>(++executions)));
        s.block.Execute();
    }
    EXPECT_EQ(s.block.GetInt("status"), 2);
    EXPECT_EQ(executions, 1);
}

TEST(BrightnessChromaticityBlock, RunningBeforeAnyTrainingReportsAnEmptyTrainingSet)
{
    const SyntheticScene scene(16, 12);
    Subtraction s(COLOR_MODEL_RGB, 16, 12);
    ASSERT_TRUE(s.block.SetInt("working_mode", 1));
    ASSERT_TRUE(s.block.Start());
    s.Put(scene.Empty(0));
    EXPECT_FALSE(s.block.Execute());
    EXPECT_TRUE(s.Has("0: Training set is empty\n"));
}

TEST(BrightnessChromaticityBlock, ItsCommandsWaitForATrainedModelAndApplyTheSuggestedThresholds)
{
    const SyntheticScene scene(24, 16);
    Subtraction s(COLOR_MODEL_RGB, 24, 16);
    ASSERT_TRUE(s.block.SetInt("training_set_size", 5));
    ASSERT_TRUE(s.block.SetBool("discard_training_data_on_done", false));
    s.block.FireTrigger("apply_suggested_settings");
    EXPECT_TRUE(s.Has("2: Not trained yet; retry after training has been completed\n"));
    s.block.FireTrigger("discard_training_data");
    EXPECT_TRUE(s.Has("2: Model not trained yet, training data cannot be discarded\n"));

    ASSERT_TRUE(s.block.Start());
    for (unsigned i = 0; i < 6; ++i) {
        s.Put(scene.Empty(i));
        ASSERT_TRUE(s.block.Execute());
    }
    ASSERT_EQ(s.block.GetInt("status"), 2);
    s.block.FireTrigger("apply_suggested_settings");
    // The four values that the suggestion message gave.
    const auto posted = std::find_if(s.block.messages.begin(), s.block.messages.end(), [](const std::string& m) {
        return m.rfind("1: Suggested parameters are:", 0) == 0;
    });
    ASSERT_NE(posted, s.block.messages.end());
    const auto value = [&](const char* id) {
        return dynamic_cast<IDouble&>(*Pins(s.block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
    };
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "1: Suggested parameters are:\n    tauCD = %f\n    tauAlpha1 = %f\n    tauAlpha2 = %f\n    "
                  "tauAlphaLow = %f\n",
                  value("tau_cd"), value("tau_alpha_1"), value("tau_alpha_2"), value("tau_alpha_low"));
    EXPECT_EQ(*posted, expected);
    EXPECT_NE(value("tau_cd"), -3.0);

    // Discarding in Running mode turns the block to Training.
    ASSERT_TRUE(s.block.SetInt("working_mode", 1));
    s.block.FireTrigger("discard_training_data");
    EXPECT_EQ(s.block.GetInt("status"), 0);
    EXPECT_EQ(s.block.GetInt("working_mode"), 0);
    s.block.Finish();
}

TEST(BrightnessChromaticityBlock, ABlockStoredWithoutTheTauCDCorrectionGetsItSwitchedOffAndKeepsTheRest)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", kClass, "subtraction");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(SetInt(block, "training_set_size", 42));
    const auto correction = [](IBlock* b) {
        return dynamic_cast<IBool&>(*Pins(b).GetParameters()->GetItem("use_tau_cd_correction")->GetDatatype())
            .GetValue();
    };
    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    IBlock* same = Labelled(*kept.get(), "subtraction");
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(correction(same));
    EXPECT_EQ(ParameterInt(same, "training_set_size"), 42);

    Held<IPatch> old = SavedAndLoaded(patch.Patch(), folder / "old.qevx", [](const std::string& text) {
        return WithoutParameter(text, "use_tau_cd_correction");
    });
    IBlock* copy = Labelled(*old.get(), "subtraction");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(correction(copy));
    EXPECT_EQ(ParameterInt(copy, "training_set_size"), 42);
    EXPECT_EQ(ParameterInt(copy, "working_mode"), 2);
}

// A block of its own trained on n frames of the scene (Auto mode), with the
// folder it saves to and loads from.
void TrainInAuto(Subtraction& s, const SyntheticScene& scene, int n, const std::string& folder)
{
    ASSERT_TRUE(s.block.SetInt("training_set_size", n));
    ASSERT_TRUE(s.block.SetString("folder_name", folder));
    ASSERT_TRUE(s.block.SetBool("discard_training_data_on_done", false));
    ASSERT_TRUE(s.block.Start());
    for (int i = 0; i <= n; ++i) {
        s.Put(scene.Empty(static_cast<unsigned>(i)));
        ASSERT_TRUE(s.block.Execute());
    }
    ASSERT_EQ(s.block.GetInt("status"), 2);
}

TEST(BrightnessChromaticityBlock, AFolderOfAnotherImageSizeIsRefusedWithAWarningAndTheModelKept)
{
    const TestFolder folder;
    {
        const SyntheticScene large(640, 480);
        Subtraction s(COLOR_MODEL_RGB, 640, 480);
        TrainInAuto(s, large, 3, folder.Path());
        s.block.FireTrigger("save_training_data");
        EXPECT_TRUE(std::filesystem::exists(folder / "statistics.xml"));
    }
    const SyntheticScene small(320, 240);
    Subtraction s(COLOR_MODEL_RGB, 320, 240);
    TrainInAuto(s, small, 3, folder.Path());
    s.block.FireTrigger("load_training_data");
    EXPECT_TRUE(s.Has("2: The training data is of images of 640 x 480 pixels, the input image of 320 x 240: the "
                      "current model is kept\n"))
        << ::testing::PrintToString(s.block.messages);
    EXPECT_EQ(s.block.GetInt("status"), 2);
    s.Put(small.Busy(9));
    EXPECT_TRUE(s.block.Execute());
}

TEST(BrightnessChromaticityBlock, SavedDiscardedAndLoadedItRunsOnTheStatisticsOfTheFolder)
{
    const TestFolder folder;
    const SyntheticScene scene(24, 18);
    Subtraction s(COLOR_MODEL_BGR, 24, 18);
    ASSERT_TRUE(s.block.SetString("folder_name", folder.Path()));
    s.block.FireTrigger("save_training_data");
    EXPECT_TRUE(s.Has("2: Model not trained yet, cannot be saved to disk\n"));
    s.block.FireTrigger("load_training_data");
    EXPECT_TRUE(s.Has("3: Cannot open input file " + folder.Path() + "/statistics.xml\n"));

    TrainInAuto(s, scene, 5, folder.Path());
    s.block.FireTrigger("save_training_data");
    ASSERT_TRUE(s.block.SetInt("working_mode", 0));
    s.block.FireTrigger("discard_training_data");
    EXPECT_EQ(s.block.GetInt("status"), 0);
    // A spoiled copy of the folder changes nothing.
    const TestFolder spoiled;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        std::filesystem::copy_file(entry.path(), spoiled / entry.path().filename().string());
    std::filesystem::remove(spoiled / "variance.qevimg");
    ASSERT_TRUE(s.block.SetString("folder_name", spoiled.Path()));
    s.block.FireTrigger("load_training_data");
    EXPECT_TRUE(s.Has("3: The image file " + spoiled.Path() + "/variance.qevimg cannot be opened\n"));
    EXPECT_EQ(s.block.GetInt("status"), 0);
    EXPECT_EQ(s.block.GetInt("working_mode"), 0);

    ASSERT_TRUE(s.block.SetString("folder_name", folder.Path()));
    s.block.FireTrigger("load_training_data");
    EXPECT_EQ(s.block.GetInt("status"), 2);
    EXPECT_EQ(s.block.GetInt("working_mode"), 1);  // Training becomes Running
    s.Put(scene.Busy(9));
    EXPECT_TRUE(s.block.Execute());
    EXPECT_EQ(s.block.GetInt("status"), 2);
}

// In a patch, only the linked outputs receive their masks: the foreground
// and the highlighted background are linked, the shaded background is not.
TEST(BrightnessChromaticityBlock, InAPatchItWritesTheMasksOfItsLinkedOutputsOnly)
{
    const int w = 40, h = 30;
    const SyntheticScene scene(w, h);
    RunningPatch patch;
    IBlock* block = patch.Add("base", kClass, "subtraction");
    IBlock* first = patch.Add("base", kClass, "first_reader");
    IBlock* second = patch.Add("base", kClass, "second_reader");
    patch.Link(block, "foreground", first, "video_stream");
    patch.Link(block, "highlighted_background", second, "video_stream");
    ASSERT_TRUE(SetInt(block, "training_set_size", 10));
    ASSERT_TRUE(SetParameter(block, "use_tau_cd_correction", "bool",
                             [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(false); }));

    // The block driven by hand, as the engine drives it.
    auto& pins = Pins(block);
    std::vector<Held<IDatatype>> held;
    const auto make = [&](const char* catalog, const char* classID) {
        held.emplace_back(Services().CreateDatatype(catalog, classID));
        return held.back().get();
    };
    auto* input = dynamic_cast<IImage*>(make("base", "image"));
    input->Init(ImageInitInfo(COLOR_MODEL_RGB, w, h).get());
    pins.GetInputs()->GetItem("video_stream")->SetDatatype(input);
    for (const char* output : {"foreground", "shaded_background", "highlighted_background"})
        pins.GetOutputs()->GetItem(output)->SetDatatype(make("base", "image"));
    pins.GetOutputs()->GetItem("training_set_size")->SetDatatype(make("kernel", "int"));
    ManualClock clock;
    ManualEngineServices engine(clock);
    auto& operations = dynamic_cast<IBlockOperations&>(*block);
    ASSERT_TRUE(operations.Init(&clock, &engine, 0, 0));
    const auto put = [&](const SceneFrame& frame) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(input->GetRoiData()) + y * input->GetStep(),
                        frame.pixels.data() + static_cast<std::size_t>(y) * w * 3, static_cast<std::size_t>(w) * 3);
        ++clock.now;
        Renew(input);
    };

    // The same frames into a model of its own give the masks to expect.
    filtering::BrightnessChromaticityModel model;
    model.StartTraining(w, h);
    for (unsigned i = 0; i < 10; ++i) {
        const SceneFrame frame = scene.Empty(i);
        put(frame);
        ASSERT_TRUE(operations.Execute());
        model.AddTrainingImage({frame.pixels.data(), w * 3}, {w, h}, 10);
    }
    model.ComputeStatistics({});
    std::vector<std::uint8_t> foreground(static_cast<std::size_t>(w) * h), highlighted(foreground.size());
    const SceneFrame busy = scene.Busy(12);
    model.SubtractBackground({busy.pixels.data(), w * 3}, {w, h}, {{foreground.data(), w}, {}, {highlighted.data(), w}},
                             {model.SuggestedThresholds(), false, 1.0});
    put(busy);
    ASSERT_TRUE(operations.Execute());

    const auto image = [&](const char* id) { return dynamic_cast<IImage*>(pins.GetOutputs()->GetItem(id)->GetDatatype()); };
    const auto bytes = [&](IImage* mask) {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < mask->GetHeight(); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(mask->GetRoiData()) + y * mask->GetStep();
            out.insert(out.end(), row, row + mask->GetWidth());
        }
        return out;
    };
    EXPECT_EQ(image("foreground")->GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(bytes(image("foreground")), foreground);
    EXPECT_EQ(bytes(image("highlighted_background")), highlighted);
    EXPECT_EQ(image("foreground")->GetCreationTime(), clock.now);
    EXPECT_GT(std::count(foreground.begin(), foreground.end(), 255), 0);
    // Unlinked: left as Init made it.
    const std::vector<std::uint8_t> shaded = bytes(image("shaded_background"));
    EXPECT_EQ(std::count(shaded.begin(), shaded.end(), 0), static_cast<long>(shaded.size()));
    EXPECT_NE(image("shaded_background")->GetCreationTime(), clock.now);
    operations.Done();
}

}  // namespace bc_distortion_block_test
