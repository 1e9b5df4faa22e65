// The FilePlayer block over the shared file player devices of the test
// module (catalog "system", virtual outputs): its flags applied at the next
// activation (play while playing, pause, a new file while playing, a volume
// of 0), the stored volume and pan heard from the start, the status output
// with the position and the duration, the end of stream once with status 2,
// and a block done while its shared device plays on.
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "catalogs/system_directx/player/testing/media_files.h"
#include "catalogs/system_directx/player/testing/virtual_output.h"
#include "qev/IDShowFilePlayerDevice.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernel.h"
#include "qev/IKernelServices.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace file_player_block_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::directx::testing::CVirtualOutputs;
using ::testing::Contains;

constexpr TIME kUnknown = static_cast<TIME>(0x8000000000000000ull);
constexpr TIME kSecond = 10000000;

CVirtualOutputs& Outputs()
{
    static CVirtualOutputs* outputs = [] {
        Services();
        // The kernel binds the module with its first object: the test may
        // come first, and the kernel then takes the same library.
        void* module = ::dlopen(QEV_FAKE_PLAYER_MODULE, RTLD_NOW);
        return reinterpret_cast<CVirtualOutputs* (*)()>(::dlsym(module, "QevTestVirtualOutputs"))();
    }();
    return *outputs;
}

// The virtual device name of the virtual output.
const char* Mapped()
{
    TestKernel().GetDeviceMapper()->MapVirtualDevice("system", "dshow_file_player_device",
                                                     directx::testing::kVirtualRenderer, "virtual player");
    return "virtual player";
}

bool Eventually(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class FilePlayerBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.made) << "the ffmpeg command could not make the tones";
        Outputs().SetBudget(0);
    }
    void TearDown() override { Outputs().Unlimited(); }
    IInt& Status(DrivenBlock& block) { return dynamic_cast<IInt&>(*block.Output("status")); }
    std::size_t Count(DrivenBlock& block, const std::string& message)
    {
        const std::vector<std::string> messages = block.Messages();
        return std::size_t(std::count(messages.begin(), messages.end(), message));
    }

    // One folder for every case: the devices are shared, and one keeps the
    // last file it was given for its next user.
    static const directx::testing::ToneFiles& Files()
    {
        static const tqc::testing::TestFolder folder;
        static const directx::testing::ToneFiles files(folder);
        return files;
    }
    const directx::testing::ToneFiles& files = Files();
};

TEST_F(FilePlayerBlock, TheFlagsTakeEffectAtTheNextActivationAndTheStatusOutputCarriesPositionAndDuration)
{
    DrivenBlock block("file_player", "system");
    ASSERT_TRUE(block.SetString("device", Mapped()));
    ASSERT_TRUE(block.SetString("filename", files.wav));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    ASSERT_TRUE(block.Execute());
    // Stopped: no player, the unknown times.
    EXPECT_EQ(Status(block).GetValue(), 2);
    EXPECT_EQ(Status(block).GetMediaTime(), kUnknown);
    EXPECT_EQ(Status(block).GetMediaDuration(), kUnknown);
    EXPECT_EQ(Status(block).GetDuration(), 1000000);
    EXPECT_EQ(Count(block, "1: Stop playing \"" + files.wav + "\"\n"), 1u);

    ASSERT_TRUE(block.FireTrigger("play"));
    EXPECT_EQ(block.GetInt("status"), 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Count(block, "1: Now playing \"" + files.wav + "\"\n"), 1u);
    EXPECT_EQ(Status(block).GetValue(), 0);
    EXPECT_EQ(Status(block).GetMediaTime(), 0);
    EXPECT_NEAR(double(Status(block).GetMediaDuration()), double(kSecond), kSecond / 100.0);
    // Play while playing: nothing to apply.
    ASSERT_TRUE(block.FireTrigger("play"));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Count(block, "1: Now playing \"" + files.wav + "\"\n"), 1u);

    // 0.1 s played: the position follows.
    Outputs().SetBudget(directx::testing::kVirtualRate / 10);
    ASSERT_TRUE(Eventually([&] {
        block.Execute();
        return Status(block).GetMediaTime() == kSecond / 10;
    }));
    ASSERT_TRUE(block.FireTrigger("pause"));
    EXPECT_EQ(Status(block).GetValue(), 0);  // until the next activation
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Status(block).GetValue(), 1);

    // A new file while paused and then while playing starts at "position".
    ASSERT_TRUE(SetParameter(block.Block(), "position", "time",
                             [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(kSecond / 2); }));
    ASSERT_TRUE(block.FireTrigger("play"));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Status(block).GetValue(), 0);
    const int opened = Outputs().Opened();
    ASSERT_TRUE(block.SetString("filename", files.ogg));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Outputs().Opened(), opened + 1);
    EXPECT_EQ(Status(block).GetValue(), 0);
    EXPECT_EQ(Status(block).GetMediaTime(), kSecond / 2);
    EXPECT_EQ(Count(block, "1: Now playing \"" + files.ogg + "\"\n"), 1u);
    block.Finish();
}

TEST_F(FilePlayerBlock, AVolumeOfZeroAtTheNextActivationSilencesWhatPlaysFromThere)
{
    DrivenBlock block("file_player", "system");
    ASSERT_TRUE(block.SetString("device", Mapped()));
    ASSERT_TRUE(block.SetString("filename", files.wav));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    ASSERT_TRUE(block.FireTrigger("play"));
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.SetDouble("volume", 0.0));
    ASSERT_TRUE(block.Execute());
    Outputs().Unlimited();
    ASSERT_TRUE(Eventually([&] {
        block.Execute();
        return block.GetInt("status") == 2;
    }));
    const std::vector<std::int16_t> played = Outputs().Captured();
    ASSERT_GT(played.size(), std::size_t(directx::testing::kVirtualRate));
    // Past what was decoded before the change, nothing sounds (an attenuation of -10000).
    EXPECT_EQ(std::count(played.begin() + std::ptrdiff_t(played.size() / 2), played.end(), 0),
              std::ptrdiff_t(played.size() - played.size() / 2));
    block.Finish();
}

// The volume and the pan stored before the start are heard from the first
// sample (the device is shared, so without them it plays at whatever its
// last user left).
struct StoredGains {
    const char* name;
    double volume, pan;
    bool leftSilent, rightSilent;
};
void PrintTo(const StoredGains& c, std::ostream* out) { *out << c.name; }

class FilePlayerStoredGains : public FilePlayerBlock, public ::testing::WithParamInterface<StoredGains> {};

TEST_P(FilePlayerStoredGains, AreAppliedAtTheStart)
{
    const StoredGains& c = GetParam();
    DrivenBlock block("file_player", "system");
    ASSERT_TRUE(block.SetString("device", Mapped()));
    ASSERT_TRUE(block.SetString("filename", files.wav));
    // Written as a patch file's reader writes them: into the stored values,
    // with no change announced.
    for (const auto& [id, value] : {std::pair{"volume", c.volume}, std::pair{"pan", c.pan}})
        dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).SetValue(value);
    ASSERT_TRUE(block.SetInt("status", 0));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    ASSERT_TRUE(block.Execute());
    Outputs().Unlimited();
    ASSERT_TRUE(Eventually([&] {
        block.Execute();
        return block.GetInt("status") == 2;
    }));
    const std::vector<std::int16_t> played = Outputs().Captured();
    ASSERT_GT(played.size(), std::size_t(directx::testing::kVirtualRate));
    std::size_t left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
        left += played[i] != 0;
        right += played[i + 1] != 0;
    }
    EXPECT_EQ(left == 0, c.leftSilent) << left;
    EXPECT_EQ(right == 0, c.rightSilent) << right;
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Stored, FilePlayerStoredGains,
                         ::testing::Values(StoredGains{"Silent", 0.0, 0.0, true, true},
                                           StoredGains{"Full", 1.0, 0.0, false, false},
                                           StoredGains{"LeftOnly", 1.0, -1.0, false, true},
                                           StoredGains{"RightOnly", 1.0, 1.0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilePlayerBlock, TheEndOfTheFileFiresEndOfStreamOnceAndShowsStatusTwo)
{
    DrivenBlock block("file_player", "system");
    ASSERT_TRUE(block.SetString("device", Mapped()));
    ASSERT_TRUE(block.SetString("filename", files.mp3));
    ASSERT_TRUE(block.SetInt("status", 0));  // playing from the start
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("end-of-stream"));
    Outputs().Unlimited();
    int ends = 0;
    ASSERT_TRUE(Eventually([&] {
        block.Execute();
        ends += block.Renewed("end-of-stream");
        return ends > 0;
    }));
    EXPECT_EQ(Status(block).GetValue(), 2);
    EXPECT_EQ(block.GetInt("status"), 2);
    for (int i = 0; i < 20; ++i) {
        block.Execute();
        ends += block.Renewed("end-of-stream");
    }
    EXPECT_EQ(ends, 1);
    block.Finish();
}

TEST_F(FilePlayerBlock, ABlockDoneWhileItsSharedDevicePlaysIsNeverCalledAfterwards)
{
    Held<IDevice> shared(Services().CreateDevice("system", "dshow_file_player_device", Mapped()));
    auto* device = dynamic_cast<IDShowFilePlayerDevice*>(shared.get());
    ASSERT_NE(device, nullptr);
    {
        DrivenBlock block("file_player", "system");
        ASSERT_TRUE(block.SetString("device", Mapped()));
        ASSERT_TRUE(block.SetString("filename", files.wav));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
        ASSERT_TRUE(block.FireTrigger("play"));
        ASSERT_TRUE(block.Execute());
        block.Finish();
    }
    // The block is gone; its device plays a file to the end on its own.
    device->SetFilename(files.wav.c_str());
    Outputs().Unlimited();
    device->Play(0);
    EXPECT_TRUE(Eventually([&] { return device->GetPosition() == device->GetDuration(); }));
    device->Close();
}

TEST(FilePlayerBlockWithoutDevice, ADeviceOfAnotherNameOrNoneFailsInitWithADebugMessage)
{
    TestKernel().GetDeviceMapper()->MapVirtualDevice("system", "dshow_file_player_device", "No such output",
                                                     "absent player");
    DrivenBlock block("file_player", "system");
    ASSERT_TRUE(block.SetString("device", "absent player"));
    ASSERT_TRUE(block.SetString("filename", "/nonexistent/tone.wav"));
    // No player is made before the first activation: Init succeeds, the file fails there.
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.Messages(), Contains("0: Error initializing dshow player device"));
    ASSERT_TRUE(block.Execute());  // tried again: still failing, still running
    block.Finish();
}

}  // namespace file_player_block_test
