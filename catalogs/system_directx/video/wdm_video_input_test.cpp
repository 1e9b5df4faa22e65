// The FrameGrabber block ("wdmvideo_input") in the kernel library, over
// scripted capture nodes installed in the module's implementation part: its
// signature and its device-type pins, the older signatures it refuses, its
// frames and its messages.
#include <dlfcn.h>
#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "catalogs/system_directx/video/frame_layout.h"
#include "catalogs/system_directx/video/scripted_v4l2.h"
#include "catalogs/system_directx/video/testing/install_scripted.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IDeviceMapper.h"
#include "qev/IImage.h"
#include "qev/IKernelServices.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace wdm_video_input_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::v4l2;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

constexpr const char* kBlock = "wdmvideo_input";
constexpr const char* kDeviceClass = "WDMVideoinput_device";
constexpr std::int32_t kWidth = 16, kHeight = 8;

void Install(const std::shared_ptr<const V4L2Calls>& calls) { v4l2::testing::InstallInModule(calls); }

Strings ParameterIDs(IBlock* block)
{
    Strings ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

bool Has(const Strings& ids, const char* id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::size_t Count(const Strings& messages, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(part) != std::string::npos;
    }));
}

class FrameGrabber : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedNode node;
        node.path = "/dev/video0";
        node.card = "Scripted camera";
        node.accepted = {{V4L2_PIX_FMT_YUYV}};
        node.controls[V4L2_CID_GAIN] = {0, 100, 1, 50, 50};
        node.controls[V4L2_CID_AUTOGAIN] = {0, 1, 1, 1, 1};
        ScriptedNode bgr = node;
        bgr.path = "/dev/video1";
        bgr.accepted = {{V4L2_PIX_FMT_BGR24}};
        bgr.controls.clear();
        m_scripted = std::make_unique<ScriptedDevices>(std::vector<ScriptedNode>{node, bgr});
        Install(m_scripted->Calls());
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        mapper->MapVirtualDevice("system", kDeviceClass, "/dev/video0", "yuyv camera");
        mapper->MapVirtualDevice("system", kDeviceClass, "/dev/video1", "bgr camera");
        mapper->MapVirtualDevice("system", kDeviceClass, "/dev/video7", "missing camera");
    }
    void TearDown() override { Install(nullptr); }

    // A block on the camera of that name, at the test's size and the colour model item.
    std::unique_ptr<DrivenBlock> Grabber(const char* camera, std::int32_t item)
    {
        auto block = std::make_unique<DrivenBlock>(kBlock, "system");
        EXPECT_TRUE(block->SetString("device", camera));
        EXPECT_TRUE(block->SetInt("color_model", item));
        EXPECT_TRUE(block->SetValue("size", "size2d_int", nullptr, [](IDatatype* d) {
            dynamic_cast<ISize2DInt&>(*d).SetValue(kWidth, kHeight);
        }, "base"));
        return block;
    }

    std::unique_ptr<ScriptedDevices> m_scripted;
};

TEST_F(FrameGrabber, ItsSignatureHoldsTheParametersInOrderAndTheImageOutput)
{
    DrivenBlock block(kBlock, "system");
    EXPECT_EQ(ParameterIDs(block.Block()),
              (Strings{"datatype_info", "device", "color_model", "size", "fps", "vert_mirror", "horiz-mirror", "type",
                       "gain_flag", "gain_value", "brightness_flag", "brightness_value", "overridedeviceinitfailed",
                       "device_type"}));
    EXPECT_EQ(OutputIDs(block.Block()), Strings{"video_stream"});
    auto* output = Pins(block.Block()).GetOutputs()->GetItem("video_stream");
    EXPECT_STREQ(output->GetDatatypeClass()->GetID(), "image");
    EXPECT_STREQ(output->GetName(), "Output");
    EXPECT_EQ(block.GetInt("color_model"), 1);
    auto* parameter = Pins(block.Block()).GetParameters()->GetItem("color_model");
    EXPECT_STREQ(parameter->GetName(), "Image Color Model");
    auto* combo = dynamic_cast<IComboDatatypeLayout*>(
        dynamic_cast<IBlockLayoutOperations&>(*block.Operations().GetLayout()).GetParameterLayout("color_model"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetItemCount(), 11);
    EXPECT_STREQ(combo->GetItem(0), "RGB (3 channels - 24 bits)");
    EXPECT_STREQ(combo->GetItem(10), "YUVA (4 channels - 32 bits)");
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("overridedeviceinitfailed")->GetName(),
                 "Override device init failed.");
}

TEST_F(FrameGrabber, TheDeviceTypeBringsItsOwnPins)
{
    DrivenBlock block(kBlock, "system");
    struct Row {
        std::int32_t type;
        bool crossbar, connector;
    };
    int changes = block.signatureChanges;
    for (const Row& row : {Row{1, true, false}, Row{2, false, true}, Row{1, true, false}, Row{0, false, false}}) {
        SCOPED_TRACE(row.type);
        ASSERT_TRUE(block.SetInt("device_type", row.type));
        const Strings ids = ParameterIDs(block.Block());
        EXPECT_EQ(Has(ids, "in_cb"), row.crossbar);
        EXPECT_EQ(Has(ids, "out_cb"), row.crossbar);
        EXPECT_EQ(Has(ids, "connector"), row.connector);
        if (row.crossbar) {
            EXPECT_EQ(block.GetInt("in_cb"), -1);
        }
        EXPECT_EQ(block.signatureChanges, ++changes);
    }
}

TEST_F(FrameGrabber, ADatatypePairWithAnEmptyIdLeavesTheOutputAsItWas)
{
    DrivenBlock block(kBlock, "system");
    ASSERT_TRUE(block.SetValue("datatype_info", "string_pair", nullptr,
                               [](IDatatype* d) { dynamic_cast<IStringPair&>(*d).SetValue("base", ""); }));
    EXPECT_EQ(OutputIDs(block.Block()), Strings{"video_stream"});
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("video_stream")->GetDatatypeClass()->GetID(), "image");
}

TEST_F(FrameGrabber, EachFrameIsTakenOnceAndAnActivationWithoutOneWarns)
{
    std::unique_ptr<DrivenBlock> block = Grabber("yuyv camera", 4);  // YUYV
    ASSERT_TRUE(block->Start()) << ::testing::PrintToString(block->Messages());
    EXPECT_EQ(Count(block->Messages(), "A conversion will occur"), 0u) << "the node gives YUYV at the size";
    ASSERT_TRUE(m_scripted->WaitStreaming("/dev/video0", 20s));
    Bytes frame(LayoutOf(V4L2_PIX_FMT_YUYV, kWidth, kHeight).imageBytes);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 3);
    ASSERT_TRUE(m_scripted->Deliver("/dev/video0", frame, static_cast<std::uint32_t>(frame.size()), 1.0));
    ASSERT_TRUE(m_scripted->WaitStreaming("/dev/video0", 20s)) << "the frame taken and its buffer queued again";
    ASSERT_TRUE(block->Execute());
    auto* image = dynamic_cast<IImage*>(block->Output("video_stream"));
    ASSERT_NE(image, nullptr);
    const TIME stamped = image->GetCreationTime();
    EXPECT_EQ(stamped, block->Clock().GetTime()) << "the block clock's time";
    const auto* data = static_cast<const std::uint8_t*>(image->GetRoiData());
    for (std::int32_t y = 0; y < kHeight; ++y)
        ASSERT_TRUE(std::equal(frame.begin() + y * kWidth * 2, frame.begin() + (y + 1) * kWidth * 2,
                               data + y * image->GetStep()))
            << "row " << y;
    EXPECT_EQ(Count(block->Messages(), "No input frame available\n"), 0u);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(image->GetCreationTime(), stamped) << "no frame: the time stays";
    EXPECT_EQ(Count(block->Messages(), "No input frame available\n"), 1u);
    block->Finish();
    EXPECT_FALSE(m_scripted->IsOpen("/dev/video0")) << "Done closes the device";
}

TEST_F(FrameGrabber, AConversionIsAnnouncedAndTheManualGainIsApplied)
{
    std::unique_ptr<DrivenBlock> block = Grabber("yuyv camera", 1);  // BGR from a YUYV node
    ASSERT_TRUE(block->SetInt("gain_flag", 2));
    ASSERT_TRUE(block->SetDouble("gain_value", 0.3));
    ASSERT_TRUE(block->Start());
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_AUTOGAIN), 0);
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_GAIN), 30);
    EXPECT_EQ(Count(block->Messages(), "Configuring gain failed"), 0u);
    // While running the flag applies at once.
    SetRunning(*block, true);
    ASSERT_TRUE(block->SetInt("gain_flag", 1));
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_AUTOGAIN), 1);
    SetRunning(*block, false);
    block->Finish();

    // The node of BGR24 alone, asked for YUYV: the device's format is told.
    std::unique_ptr<DrivenBlock> converting = Grabber("bgr camera", 4);
    ASSERT_TRUE(converting->Start());
    EXPECT_EQ(Count(converting->Messages(), "The device cannot provide the image format required. A conversion "
                                            "will occur from:\n device format: "),
              1u)
        << ::testing::PrintToString(converting->Messages());
    EXPECT_EQ(Count(converting->Messages(),
                    "Device does not support Video Quality configuration! Configuring gain failed."),
              1u);
    converting->Finish();
}

TEST_F(FrameGrabber, ADeviceThatCannotOpenFailsInitUnlessOverridden)
{
    struct Row {
        const char* camera;
        std::int32_t item;
        bool override;
        const char* reason;
    };
    const Row rows[] = {
        {"yuyv camera", 2, false, "Initialization of WDM Video Input device failed.\n"},  // YUV has no format
        {"yuyv camera", 2, true, "Initialization of WDM Video Input device failed.\n"},
        {"missing camera", 1, false, "Initialization of WDM Video Input device failed.\n"},
        {"missing camera", 1, true, "Initialization of WDM Video Input device failed.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.camera) + (row.override ? " overridden" : ""));
        std::unique_ptr<DrivenBlock> block = Grabber(row.camera, row.item);
        ASSERT_TRUE(block->SetBool("overridedeviceinitfailed", row.override));
        EXPECT_EQ(block->Start(), row.override);
        const Strings messages = block->Messages();
        EXPECT_EQ(Count(messages, "Failed to istantiate a device.\n"), 1u) << ::testing::PrintToString(messages);
        EXPECT_EQ(Count(messages, row.reason), 1u);
        if (row.override) {
            // The patch runs; each activation only stamps the output.
            ASSERT_TRUE(block->Execute());
            EXPECT_EQ(block->Output("video_stream")->GetCreationTime(), block->Clock().GetTime());
            EXPECT_EQ(Count(block->Messages(), "No input frame available\n"), 0u);
        }
        block->Finish();
    }
}

// The stored block's text with a parameter copied from another one under a new id and value.
std::string WithParameterLike(const std::string& text, const std::string& like, const std::string& id,
                              const std::string& value, bool* edited)
{
    const std::regex parameter("<Parameter[^>]*id=\"" + like + "\"(.|\n)*?</Parameter>");
    std::smatch found;
    *edited = std::regex_search(text, found, parameter);
    if (!*edited)
        return text;
    std::string copy = found.str();
    copy = std::regex_replace(copy, std::regex("id=\"" + like + "\""), "id=\"" + id + "\"",
                              std::regex_constants::format_first_only);
    copy = std::regex_replace(copy, std::regex("<Value>[^<]*</Value>"), "<Value>" + value + "</Value>",
                              std::regex_constants::format_first_only);
    std::string edited_text = text;
    edited_text.insert(static_cast<std::size_t>(found.position() + found.length()), copy);
    return edited_text;
}

TEST_F(FrameGrabber, AnOlderSignatureIsDeclaredAfreshWithTheAlphaColourModel)
{
    const tqc::testing::TestFolder folder;
    struct Row {
        std::int32_t item;
        const char* hasAlpha;
        std::int32_t loaded;
    };
    for (const Row& row : {Row{0, "1", 8}, Row{2, "1", 10}, Row{1, "0", 1}, Row{5, "1", 5}}) {
        SCOPED_TRACE(row.item);
        RunningPatch patch;
        IBlock* block = patch.Add("system", kBlock, "grabber");
        ASSERT_TRUE(SetInt(block, "color_model", row.item));
        bool edited = false;
        std::string original;
        const Held<IPatch> loaded =
            SavedAndLoaded(patch.Patch(), folder / "older_grabber.qevx", [&](std::string text) {
                original = text;
                return WithParameterLike(text, "vert_mirror", "has_alpha", row.hasAlpha, &edited);
            });
        ASSERT_TRUE(edited) << original;
        IBlock* back = Labelled(*loaded.get(), "grabber");
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(Has(ParameterIDs(back), "has_alpha")) << "declared afresh";
        EXPECT_EQ(ParameterInt(back, "color_model"), row.loaded);
    }
}

TEST_F(FrameGrabber, ASignatureWhosePinsDisagreeWithItsDeviceTypeIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("system", kBlock, "grabber");
    ASSERT_TRUE(SetInt(block, "device_type", 1));
    ASSERT_TRUE(SetInt(block, "in_cb", 3));
    const Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "crossbar.qevx");
    IBlock* same = Labelled(*kept.get(), "grabber");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(ParameterInt(same, "in_cb"), 3) << "a crossbar signature loads as stored";
    // The stored device type edited to 0 while the crossbar pins stay.
    bool edited = false;
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "disagreeing.qevx", [&](std::string text) {
        const std::size_t parameter = text.find("id=\"device_type\"");
        const std::size_t at = text.find("<Value>1</Value>", parameter);
        edited = parameter != std::string::npos && at != std::string::npos;
        if (edited)
            text.replace(at, 16, "<Value>0</Value>");
        return text;
    });
    ASSERT_TRUE(edited);
    IBlock* back = Labelled(*loaded.get(), "grabber");
    ASSERT_NE(back, nullptr);
    const Strings ids = ParameterIDs(back);
    EXPECT_FALSE(Has(ids, "in_cb"));
    EXPECT_FALSE(Has(ids, "out_cb"));
    EXPECT_EQ(ParameterInt(back, "device_type"), 0);
}

}  // namespace wdm_video_input_test
