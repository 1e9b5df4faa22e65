// The module QevDeckLink as the kernel meets it: its own identifier, its
// English-only signature and catalog record with the one block; the block's
// pins, which follow input_mode; and, in processes of their own (the card
// layer is chosen when the first block opens a card), the block without a
// card driver and on the simulated card: its texts for a card beyond the
// last, the PAL BGRA frames with the tone, video only, the newest frame
// taken and an Execute without a new frame changing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/decklink/decklink_input.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IImage.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace decklink_module_test {

using namespace Qev;
using namespace Qev::testing;
using Strings = std::vector<std::string>;

void Simulate(bool on)
{
    if (on)
        ::setenv("QEV_DECKLINK_SIMULATED", "1", 1);
    else
        ::unsetenv("QEV_DECKLINK_SIMULATED");
}

TEST(DeckLinkModule, HasItsOwnIdentifierAndListsOneBlockInEnglish)
{
    InOwnProcess(QEV_DECKLINK_MODULE, [](void* module) {
        const std::string identifier =
            ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")();
        EXPECT_EQ(identifier, "DeckLink_21FCA994-F3D7-489E-8A0A-4B0C10C02BA0");
        EXPECT_NE(identifier, "Varlo_0B281D62-8D15-49da-A0CC-2463676CEB3F");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        ExpectCatalogRecord(module, "decklink", 100, {1033, 1033, "DeckLink", "Support for deckLink input/output cards"});
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        ASSERT_EQ(signature->GetBlockClassInfos()->GetCount(), 1);
        ISignedObjectClassInfo* block = signature->GetBlockClassInfos()->GetAt(0);
        EXPECT_STREQ(block->GetID(), "decklink_input");
        EXPECT_STREQ(block->GetName(), "DeckLinkInput");
        EXPECT_STREQ(block->GetDescription(), "Acquire synchronized audio/video from a DeckLink card.");
        EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDeviceEnumeratorInfos()->GetCount(), 0);
        EXPECT_EQ(MappedFiles().find("QevDeckLink_impl.so"), std::string::npos) << MappedFiles();
    });
}

Strings ParameterIDs(IBlock* block)
{
    Strings ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

TEST(DeckLinkInput, ThePinsFollowTheInputModeWithOneSignatureEvent)
{
    DrivenBlock input(kDeckLinkInputClassID, "decklink");
    EXPECT_EQ(ParameterIDs(input.Block()), (Strings{"device_index", "input_mode", "video_mode", "pixel_format",
                                                     "num_channels", "sample_format"}));
    EXPECT_EQ(OutputIDs(input.Block()), (Strings{"video_output", "audio_output"}));
    EXPECT_EQ(input.GetInt("video_mode"), 2);
    EXPECT_EQ(input.GetInt("pixel_format"), 1);
    EXPECT_EQ(input.GetInt("num_channels"), 2);
    EXPECT_EQ(input.GetInt("sample_format"), 0);
    for (const std::string& id : ParameterIDs(input.Block()))
        EXPECT_FALSE(Pins(input.Block()).GetParameters()->GetItem(id.c_str())->IsRunTime()) << id;

    const int before = input.signatureChanges;
    ASSERT_TRUE(input.SetInt("input_mode", 1));
    EXPECT_EQ(ParameterIDs(input.Block()), (Strings{"device_index", "input_mode", "video_mode", "pixel_format"}));
    EXPECT_EQ(OutputIDs(input.Block()), (Strings{"video_output"}));
    EXPECT_EQ(input.signatureChanges, before + 1);
    ASSERT_TRUE(input.SetInt("input_mode", 0));
    EXPECT_EQ(OutputIDs(input.Block()), (Strings{"video_output", "audio_output"}));
    EXPECT_EQ(input.signatureChanges, before + 2);
}

// Init failures: the card's text, then "Device initialization failed\n",
// both errors (level 3).
TEST(DeckLinkInput, InitFailuresPostTheCardsTextThenTheInitialisationText)
{
    struct Case {
        const char* name;
        bool simulated;
        std::int32_t index;
        const char* text;
    } cases[] = {
        {"no card driver", false, 0,
         "A DeckLink iterator could not be created. The DeckLink drivers may not be installed.\n"},
        {"an index beyond the cards", true, 1, "The specified device has not been found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InOwnProcess([&] {
            Simulate(c.simulated);
            DrivenBlock input(kDeckLinkInputClassID, "decklink");
            ASSERT_TRUE(input.SetInt("device_index", c.index));
            EXPECT_FALSE(input.Start());
            const Strings messages = input.Messages();
            ASSERT_GE(messages.size(), 2u);
            EXPECT_EQ(Strings(messages.begin(), messages.begin() + 2),
                      (Strings{std::string("3: ") + c.text, "3: Device initialization failed\n"}));
            input.Finish();
        });
    }
}

std::uint32_t FrameNumber(IImage* image)
{
    std::uint32_t number = 0;
    std::memcpy(&number, image->GetRoiData(), sizeof number);
    return number;
}

TEST(DeckLinkInput, PALInBGRAGivesTheCardsFramesAndTheToneInBuffersOf7680Bytes)
{
    InOwnProcess([] {
        Simulate(true);
        DrivenBlock input(kDeckLinkInputClassID, "decklink");
        ASSERT_TRUE(input.Start()) << ::testing::PrintToString(input.Messages());
        SetRunning(input, true);
        auto* image = dynamic_cast<IImage*>(input.Output("video_output"));
        auto* audio = dynamic_cast<IPCMAudioBuffer*>(input.Output("audio_output"));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(image->GetWidth(), 720);
        EXPECT_EQ(image->GetHeight(), 576);
        EXPECT_EQ(image->GetColorModel(), 9);
        auto* info = dynamic_cast<IPCMAudioBufferInitInfo*>(audio->GetInitInfo());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetNumberOfSamples(), 1920);
        EXPECT_EQ(info->GetChannels(), 2);
        EXPECT_EQ(info->GetSampleRate(), 48000);
        EXPECT_EQ(info->GetSampleFormat(), 3);
        EXPECT_EQ(info->GetNumberOfSamples() * info->GetChannels() * info->GetBitsPerSample() / 8, 7680);

        ASSERT_TRUE(RunningPatch::WaitFor([&] { return input.Execute() && FrameNumber(image) >= 1; }));
        const auto* samples = static_cast<const std::int16_t*>(audio->GetBuffer());
        int peak = 0;
        for (int i = 0; i < 1920 * 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        EXPECT_EQ(peak, 16384);
        // The bars: pixel 50 of row 1 is the first bar, white at 75 %.
        const auto* row = static_cast<const std::uint8_t*>(image->GetRoiData()) + image->GetStep();
        EXPECT_EQ(std::vector<int>(row + 200, row + 204), (std::vector<int>{191, 191, 191, 255}));

        // Frames that came while no Execute ran: only the newest is taken.
        bool skipped = false;
        for (int attempt = 0; attempt < 50 && !skipped; ++attempt) {
            ASSERT_TRUE(input.Execute());
            const std::uint32_t before = FrameNumber(image);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ASSERT_TRUE(input.Execute());
            const std::uint32_t after = FrameNumber(image);
            ASSERT_GE(after, before);
            skipped = after >= before + 2;
        }
        EXPECT_TRUE(skipped);
        // An Execute without a new frame: outputs and times as they were (a
        // frame that came in between moves the number, and the check runs
        // again).
        bool unchanged = false;
        for (int attempt = 0; attempt < 20 && !unchanged; ++attempt) {
            ASSERT_TRUE(RunningPatch::WaitFor([&] { return input.Execute(); }));
            const std::uint32_t number = FrameNumber(image);
            const TIME imageTime = image->GetCreationTime();
            const TIME audioTime = audio->GetCreationTime();
            ASSERT_TRUE(input.Execute());
            unchanged = FrameNumber(image) == number && image->GetCreationTime() == imageTime &&
                        audio->GetCreationTime() == audioTime;
        }
        EXPECT_TRUE(unchanged);
        SetRunning(input, false);
        input.Finish();
    });
}

TEST(DeckLinkInput, VideoOnlyCapturesFramesWithoutAudio)
{
    InOwnProcess([] {
        Simulate(true);
        DrivenBlock input(kDeckLinkInputClassID, "decklink");
        ASSERT_TRUE(input.SetInt("input_mode", 1));
        ASSERT_TRUE(input.SetInt("pixel_format", 0));
        ASSERT_TRUE(input.Start()) << ::testing::PrintToString(input.Messages());
        SetRunning(input, true);
        EXPECT_EQ(OutputIDs(input.Block()), (Strings{"video_output"}));
        auto* image = dynamic_cast<IImage*>(input.Output("video_output"));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetColorModel(), 5);
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return input.Execute() && FrameNumber(image) >= 1; }));
        SetRunning(input, false);
        input.Finish();
    });
}

}  // namespace decklink_module_test
