// The CPU hosts made by the kernel from the module over the test plug-ins
// (every one of them in a folder that the settings store names before the
// kernel starts): the plug-in's parameters as block parameters and what
// reaches the plug-in of them, the frames through effects in place, by frame
// copy and in 16-bit mode, the Init checks, sources, refused frames, the kind
// checks at creation and stored signatures that no longer fit.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/freeframe/testing/host_test_folders.h"
#include "common/primitives/color.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"

namespace Qev::freeframe {
namespace {

using namespace Qev::testing;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kCatalog = "FreeFrame";

}  // namespace

namespace {

testing::PluginFolders& Folders() { return HostTestFolders(); }

std::string Effect(const std::string& file) { return "FreeFrame10Effect_" + file; }
std::string Source(const std::string& file) { return "FreeFrame10Source_" + file; }

// The samples of an 8-bit image, row after row, without the row padding.
std::vector<std::uint8_t> Samples(IImage& image)
{
    const std::size_t row = static_cast<std::size_t>(image.GetWidth()) * image.GetChannelCount();
    std::vector<std::uint8_t> samples;
    const auto* bytes = static_cast<const std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < image.GetHeight(); ++y)
        samples.insert(samples.end(), bytes + y * image.GetStep(), bytes + y * image.GetStep() + row);
    return samples;
}

std::vector<std::uint8_t> Inverted(std::vector<std::uint8_t> samples)
{
    for (std::uint8_t& sample : samples)
        sample = static_cast<std::uint8_t>(255 - sample);
    return samples;
}

// A new image of the layout on the block's input, its bytes a sequence of the seed.
IImage& Feed(DrivenBlock& block, const char* input, std::int32_t colorModel, std::int32_t width, std::int32_t height,
             unsigned seed = 1, std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    IImage& image = Image(block.Feed(input, "image", "base"));
    image.Init(ImageInfo(colorModel, pixelModel, width, height).get());
    auto* bytes = static_cast<std::uint8_t*>(image.GetBuffer());
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint32_t i = 0; i < image.GetImageSize(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

IImage& OutputImage(DrivenBlock& block) { return Image(block.Output("output")); }

bool Posted(DrivenBlock& block, const std::string& text)
{
    const std::vector<std::string> messages = block.Messages();
    return std::find(messages.begin(), messages.end(), "3: " + text) != messages.end();
}

// ---- Parameters ------------------------------------------------------------------------------------------

TEST(FreeFrameParameters, EachPluginParameterIsABlockParameterOfItsType)
{
    DrivenBlock block(Effect("parameters").c_str(), kCatalog);
    auto* parameters = Pins(block.Block()).GetParameters();
    const struct {
        const char* id;
        const char* name;
        const char* classID;
        const char* description;
        std::string value;
    } cases[] = {
        {"param1", "Speed", "double", "Standard parameter", "0.25"},
        {"param2", "Flag", "bool", "Boolean parameter", "true"},
        {"param3", "Bang", "trigger", "Event parameter", ""},
        {"param4", "Red", "double", "Red component parameter", "0.1"},
        {"param5", "Green level", "double", "Green component parameter", "0.2"},
        {"param6", "Blue", "double", "Blue component parameter", "0.3"},
        {"param7", "X", "double", "X position parameter", "0.4"},
        {"param8", "Y", "double", "Y position parameter", "0.6"},
        {"param9", "Alpha", "double", "Alpha parameter", "0.7"},
        {"param10", "Odd", "double", "Standard parameter", "0.8"},
        {"param11", "Caption", "string", "Text parameter", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        IParameterPinSignature* parameter = parameters->GetItem(c.id);
        ASSERT_NE(parameter, nullptr);
        EXPECT_STREQ(parameter->GetName(), c.name);
        EXPECT_STREQ(parameter->GetDatatypeClass()->GetID(), c.classID);
        EXPECT_STREQ(parameter->GetDescription(), c.description);
        EXPECT_TRUE(parameter->IsDesignTime());
        EXPECT_TRUE(parameter->IsRunTime());
        EXPECT_EQ(parameter->IsEnabled(), std::string(c.classID) != "string");
        IDatatype* value = parameter->GetDatatype();
        if (std::string(c.classID) == "double") {
            // The default as a float, widened.
            EXPECT_EQ(dynamic_cast<IDouble&>(*value).GetValue(), static_cast<double>(std::stof(c.value)));
            double minimum = -1, maximum = -1;
            std::int32_t minimumKind = 0, maximumKind = 0;
            dynamic_cast<IDoubleDomain&>(*parameter->GetDomain()).GetBounds(&minimum, &minimumKind, &maximum,
                                                                             &maximumKind);
            EXPECT_EQ(minimum, 0.0);
            EXPECT_EQ(maximum, 1.0);
            EXPECT_EQ(minimumKind, DOMAIN_BOUND_INCLUSIVE);
            EXPECT_EQ(maximumKind, DOMAIN_BOUND_INCLUSIVE);
        } else if (std::string(c.classID) == "bool") {
            EXPECT_TRUE(dynamic_cast<IBool&>(*value).GetValue());
        } else if (std::string(c.classID) == "string") {
            EXPECT_STREQ(dynamic_cast<IString&>(*value).GetValue(), c.value.c_str());
        }
    }
    EXPECT_TRUE(parameters->Contains("parameterDisablePlugin"));
}

TEST(FreeFrameParameters, ValuesReachThePluginAtStartAndWhileRunning)
{
    DrivenBlock block(Effect("parameters").c_str(), kCatalog);
    Feed(block, "input1", COLOR_MODEL_BGR, 4, 2);
    // Changed while stopped: sent at the next Start.
    EXPECT_TRUE(block.SetDouble("param1", 0.5));
    EXPECT_TRUE(block.SetBool("param2", false));
    EXPECT_TRUE(block.SetString("param11", "world"));
    EXPECT_TRUE(block.SetBool("parameterDisablePlugin", true));
    Folders().TakeCalls();
    ASSERT_TRUE(block.Start());
    const Calls started = Folders().TakeCalls("parameters");
    const Calls sent = {"parameters 8 0 0.5", "parameters 8 1 0",   "parameters 8 2 0",   "parameters 8 3 0.1",
                        "parameters 8 4 0.2", "parameters 8 5 0.3", "parameters 8 6 0.4", "parameters 8 7 0.6",
                        "parameters 8 8 0.7", "parameters 8 9 0.8", "parameters 8 10 \"world\""};
    // Init's FF_INITIALISE and FF_INSTANTIATE, then Start's count and values.
    Calls expected = {"parameters 1", "parameters 11 4 2 1 0", "parameters 4"};
    expected.insert(expected.end(), sent.begin(), sent.end());
    EXPECT_EQ(started, expected);

    block.Finish();
    EXPECT_EQ(Folders().TakeCalls("parameters"), (Calls{"parameters 12", "parameters 2"}));
}

TEST(FreeFrameParameters, ChangesWhileThePatchRunsAreSentAtOnce)
{
    RunningPatch patch;
    IBlock* source = patch.Add(kCatalog, Source("source_parameters").c_str(), "source");
    ASSERT_TRUE(patch.Start());
    Folders().TakeCalls();
    // An event sends 0 when fired; the host's own parameters are not the plug-in's.
    EXPECT_TRUE(SetDouble(source, "param4", 0.75));
    EXPECT_TRUE(SetParameter(source, "param3", "trigger", [](IDatatype* d) { d->SetCreationTime(d->GetCreationTime() + 1); }));
    EXPECT_TRUE(SetBool(source, "param2", false));
    EXPECT_TRUE(SetString(source, "param11", "again"));
    Calls sent;
    for (const std::string& call : Folders().TakeCalls("source_parameters"))
        if (call.rfind("source_parameters 8 ", 0) == 0)
            sent.push_back(call);
    EXPECT_EQ(sent, (Calls{"source_parameters 8 3 0.75", "source_parameters 8 2 0", "source_parameters 8 1 0",
                           "source_parameters 8 10 \"again\""}));
    patch.Stop();
}

TEST(FreeFrameParameters, APluginWithoutAParameterCountMakesNoBlock)
{
    EXPECT_ANY_THROW(DrivenBlock(Effect("bad_count").c_str(), kCatalog));
}

// ---- Effects ----------------------------------------------------------------------------------------------

TEST(FreeFrameEffect, InvertsBgrAndBgraFramesInPlace)
{
    // 7 pixels: rows padded in the image, packed for the plug-in; 64: the image's own rows.
    for (const std::int32_t width : {7, 64})
        for (const std::int32_t colorModel : {COLOR_MODEL_BGR, COLOR_MODEL_BGRA}) {
            SCOPED_TRACE(::testing::Message() << "width " << width << ", colour model " << colorModel);
            DrivenBlock block(Effect("invert").c_str(), kCatalog);
            EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("output")->GetInPlaceId(), "input1");
            IImage& input = Feed(block, "input1", colorModel, width, 5, 3);
            const std::vector<std::uint8_t> before = Samples(input);
            Folders().TakeCalls();
            ASSERT_TRUE(block.Start());
            const std::string instantiate = "invert 11 " + std::to_string(width) + " 5 " +
                                            (colorModel == COLOR_MODEL_BGR ? "1" : "2") + " 0";
            EXPECT_EQ(Folders().TakeCalls("invert"), (Calls{"invert 1", instantiate, "invert 4"}));
            ASSERT_TRUE(block.Execute());
            EXPECT_EQ(Samples(OutputImage(block)), Inverted(before));
            EXPECT_TRUE(block.Renewed("output"));
        }
}

TEST(FreeFrameEffect, A16BitOnlyPluginGetsRgb565Copies)
{
    DrivenBlock block(Effect("invert16").c_str(), kCatalog);
    IImage& input = Feed(block, "input1", COLOR_MODEL_BGR, 9, 4, 5);
    const std::vector<std::uint8_t> before = Samples(input);
    Folders().TakeCalls();
    ASSERT_TRUE(block.Start());
    // 24-bit frames are asked for: the copies are the host's business.
    EXPECT_EQ(Folders().TakeCalls("invert16").at(1), "invert16 11 9 4 1 0");
    ASSERT_TRUE(block.Execute());
    // Every byte of the 16-bit frame inverted, and converted back.
    std::vector<std::uint16_t> words(9 * 4);
    prim::bgr_to_bgr565({before.data(), 9 * 3}, {words.data(), 9 * 2}, {9, 4});
    for (std::uint16_t& word : words)
        word = static_cast<std::uint16_t>(~word);
    std::vector<std::uint8_t> expected(before.size());
    prim::bgr565_to_bgr({words.data(), 9 * 2}, {expected.data(), 9 * 3}, {9, 4});
    EXPECT_EQ(Samples(OutputImage(block)), expected);
}

TEST(FreeFrameEffect, InitRefusesWhatThePluginCannotTake)
{
    const struct {
        const char* what;
        std::string classID;
        std::int32_t colorModel, pixelModel, secondWidth;
        const char* error;
    } cases[] = {
        {"BGRA to a plugin without 32-bit frames", Effect("invert16"), COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 0,
         "The input images are RGB32 images, but this FreeFrame plugin does not support this format.\n"},
        {"RGB", Effect("invert"), COLOR_MODEL_RGB, PIXEL_MODEL_8U, 0,
         "Only images with the BGR or BGRA color models are supported.\n"},
        {"16-bit samples", Effect("invert"), COLOR_MODEL_BGR, PIXEL_MODEL_16U, 0,
         "Only images with unsigned 8-bit pixel model are supported.\n"},
        {"two sizes", Effect("mixer"), COLOR_MODEL_BGR, PIXEL_MODEL_8U, 5,
         "All the input images must have the same format.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block(c.classID.c_str(), kCatalog);
        Feed(block, "input1", c.colorModel, 4, 4, 1, c.pixelModel);
        if (c.secondWidth != 0)
            Feed(block, "input2", c.colorModel, c.secondWidth, 4, 2, c.pixelModel);
        Folders().TakeCalls();
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Posted(block, c.error)) << ::testing::PrintToString(block.Messages());
        // Nothing was instantiated.
        for (const std::string& call : Folders().TakeCalls())
            EXPECT_EQ(call.find(" 11 "), std::string::npos) << call;
    }
}

TEST(FreeFrameEffect, DisabledPassesInput1On)
{
    for (const char* plugin : {"invert", "invert_copy"}) {
        SCOPED_TRACE(plugin);
        DrivenBlock block(Effect(plugin).c_str(), kCatalog);
        EXPECT_TRUE(block.SetBool("parameterDisablePlugin", true));
        IImage& input = Feed(block, "input1", COLOR_MODEL_BGR, 8, 3, 7);
        const std::vector<std::uint8_t> before = Samples(input);
        ASSERT_TRUE(block.Start());
        Folders().TakeCalls();
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Samples(OutputImage(block)), before);
        EXPECT_EQ(Samples(input), before);
        EXPECT_TRUE(block.Renewed("output"));
        EXPECT_EQ(Folders().TakeCalls(plugin), Calls{});
    }
}

TEST(FreeFrameEffect, ProcessingModeFollowsThePreference)
{
    const struct {
        const char* plugin;
        bool inPlace;
        const char* processCall;
    } cases[] = {
        {"invert_copy", false, "invert_copy 14 1"},  // 2: frame copy
        {"invert_both", true, "invert_both 3"},      // 3: in place
        {"invert", true, "invert 3"},                // none asked: in place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        DrivenBlock block(Effect(c.plugin).c_str(), kCatalog);
        EXPECT_EQ(Pins(block.Block()).GetOutputs()->GetItem("output")->HasInPlaceId(), c.inPlace);
        IImage& input = Feed(block, "input1", COLOR_MODEL_BGRA, 5, 5, 11);
        const std::vector<std::uint8_t> before = Samples(input);
        ASSERT_TRUE(block.Start());
        Folders().TakeCalls();
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Folders().TakeCalls(c.plugin), Calls{c.processCall});
        EXPECT_EQ(Samples(OutputImage(block)), Inverted(before));
        if (!c.inPlace) {
            EXPECT_EQ(Samples(input), before);
            EXPECT_EQ(OutputImage(block).GetColorModel(), COLOR_MODEL_BGRA);
        }
    }
}

TEST(FreeFrameEffect, MixerAveragesItsInputsIntoANewOutput)
{
    DrivenBlock block(Effect("mixer").c_str(), kCatalog);
    IImage& first = Feed(block, "input1", COLOR_MODEL_BGR, 9, 6, 1);
    IImage& second = Feed(block, "input2", COLOR_MODEL_BGR, 9, 6, 2);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const std::vector<std::uint8_t> a = Samples(first), b = Samples(second);
    std::vector<std::uint8_t> expected(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        expected[i] = static_cast<std::uint8_t>((a[i] + b[i]) / 2);
    EXPECT_EQ(Samples(OutputImage(block)), expected);
    EXPECT_EQ(OutputImage(block).GetWidth(), 9);
}

TEST(FreeFrameEffect, ARefusedFrameLeavesTheOutputUnstamped)
{
    DrivenBlock block(Effect("refuser").c_str(), kCatalog);
    Feed(block, "input1", COLOR_MODEL_BGR, 4, 4);
    ASSERT_TRUE(block.Start());
    block.Renewed("output");
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output"));
    EXPECT_TRUE(Posted(block, "FreeFrame error in processing the input image.\n"));
}

TEST(FreeFrameEffect, AnInputThatChangesSizeAfterInitIsNotGivenToThePlugin)
{
    DrivenBlock block(Effect("invert").c_str(), kCatalog);
    IImage& input = Feed(block, "input1", COLOR_MODEL_BGR, 64, 64);
    ASSERT_TRUE(block.Start());
    // Smaller than the plug-in's frames: it would write past the buffer.
    input.Done();
    input.Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 2, 2).get());
    Folders().TakeCalls();
    block.Renewed("output");
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(Folders().TakeCalls("invert"), Calls{});
    EXPECT_FALSE(block.Renewed("output"));
    EXPECT_TRUE(Posted(block, "The input images changed their format after Init: the FreeFrame plugin is not given "
                              "them.\n"));
}

// ---- Sources ----------------------------------------------------------------------------------------------

TEST(FreeFrameSource, MakesFramesOfItsSizeAndFormat)
{
    DrivenBlock block(Source("source").c_str(), kCatalog);
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{});
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"output"});
    EXPECT_TRUE(block.SetBool("has_alpha", true));
    EXPECT_TRUE(block.SetValue("size", "size2d_int", nullptr,
                               [](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(640, 480); }, "base"));
    Folders().TakeCalls();
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Folders().TakeCalls("source").at(1), "source 11 640 480 2 0");
    for (std::uint8_t frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output"));
        IImage& output = OutputImage(block);
        EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BGRA);
        EXPECT_EQ(static_cast<const std::uint8_t*>(output.GetBuffer())[640 * 480 * 4 - 1], frame);
    }
    // Preference 3: frame copy without inputs.
    EXPECT_EQ(Folders().TakeCalls("source"), (Calls{"source 14 0", "source 14 0", "source 14 0"}));
}

TEST(FreeFrameSource, ASizeThatMakesNoImageFailsInitWithoutAnInstance)
{
    const struct {
        std::int32_t width, height;
    } cases[] = {{0, 0}, {-1, 5}, {70000, 70000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        DrivenBlock block(Source("source").c_str(), kCatalog);
        block.SetValue("size", "size2d_int", nullptr,
                       [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(c.width, c.height); }, "base");
        Folders().TakeCalls();
        EXPECT_FALSE(block.Start());
        for (const std::string& call : Folders().TakeCalls("source"))
            EXPECT_EQ(call.rfind("source 11 ", 0), std::string::npos) << call;
    }
}

TEST(FreeFrameSource, FlippedInPlaceSourceOfTheDefaultSize)
{
    DrivenBlock block(Source("source_in_place").c_str(), kCatalog);
    EXPECT_TRUE(block.SetBool("parameterImageOrientation", true));
    Folders().TakeCalls();
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Folders().TakeCalls("source_in_place").at(1), "source_in_place 11 352 288 1 1");
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Folders().TakeCalls("source_in_place"), Calls{"source_in_place 3"});
    EXPECT_EQ(OutputImage(block).GetColorModel(), COLOR_MODEL_BGR);
}

// ---- Creation and stored signatures -----------------------------------------------------------------------

TEST(FreeFrameHost, ALibraryReplacedByAnotherKindIsRefusedAtCreation)
{
    const struct {
        const char* replacement;
        const char* text;
    } cases[] = {
        {"source", " dll is not a free frame effect plugin.\n"},
        {"gl_effect", " dll is not a CPU plugin.\n"},
        {"no_entry", " dll is not a free frame plugin.\n"},
    };
    // The catalog is built, over the library as it was, before it is replaced.
    Services();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        const std::string file = Folders().Root() + "/plugins/invert_both.so";
        fs::remove(file);
        fs::copy_file(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/" + c.replacement + ".so", file);
        std::string thrown;
        try {
            DrivenBlock block(Effect("invert_both").c_str(), kCatalog);
        } catch (const IException& e) {
            thrown = e.GetDescription();
        } catch (const std::exception& e) {
            thrown = e.what();
        }
        EXPECT_NE(thrown.find("Invert both -- The " + file + c.text), std::string::npos) << "[" << thrown << "]";
    }
}

TEST(FreeFrameHost, AStoredOutputNoLongerInPlaceIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    ExpectInPlaceIdRestored(kCatalog, Effect("invert").c_str(), "output", "input1", folder);
}

}  // namespace
}  // namespace Qev::freeframe
