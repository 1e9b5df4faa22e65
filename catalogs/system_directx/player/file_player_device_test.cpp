// The file player device over a virtual output (testing/virtual_output.h)
// and tones the ffmpeg command makes: the rules of the empty name, of Play
// with a start time, of a volume beyond 1; an output that is not there (or
// differs in case) and a file that cannot be decoded; one end of stream per
// end; the samples played after volume and balance; the enumerator.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system_directx/player/audio_file_decoder.h"
#include "catalogs/system_directx/player/file_player_device.h"
#include "catalogs/system_directx/player/testing/media_files.h"
#include "catalogs/system_directx/player/testing/virtual_output.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/counted.h"
#include "catalogs/system_directx/testing/failure_of.h"
#include "qev/IException.h"
#include "sdk/testing/catalog_kernel.h"

namespace file_player_device_test {

using namespace Qev;
using namespace Qev::directx;
using Qev::directx::testing::FailureOf;
using Qev::directx::testing::CVirtualOutputs;
using Qev::directx::testing::kVirtualRenderer;

constexpr TIME kUnknown = CDShowFilePlayerDeviceImpl::kUnknownTime;
constexpr TIME kSecond = 10000000;

// Counts the ends of stream and lets a test wait for them.
class EndCounter final : public IDShowFilePlayerDeviceEvents {
public:
    void OnEndOfStream(IDShowFilePlayerDevice*) override
    {
        std::lock_guard lock(m_lock);
        ++m_count;
        m_changed.notify_all();
    }
    bool WaitFor(int count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= count; });
    }
    int Count()
    {
        std::lock_guard lock(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

class FilePlayerDevice : public ::testing::Test {
protected:
    FilePlayerDevice() { MakeCreationContext(&context, &Qev::testing::Services(), nullptr); }
    void SetUp() override { ASSERT_TRUE(files.made) << "the ffmpeg command could not make the tones"; }
    counted<CDShowFilePlayerDeviceImpl> Device(const std::string& id = kVirtualRenderer)
    {
        counted<CDShowFilePlayerDeviceImpl> device(new CDShowFilePlayerDeviceImpl(&context, outputs));
        device->SetDeviceID(id.c_str());
        return device;
    }
    // The file's samples as the player decodes them at the output's rate.
    std::vector<std::int16_t> Decoded(const std::string& path)
    {
        std::vector<std::int16_t> samples;
        std::unique_ptr<CAudioFileDecoder> decoder = CAudioFileDecoder::Open(path, directx::testing::kVirtualRate, nullptr);
        EXPECT_NE(decoder, nullptr);
        while (decoder && decoder->Decode(samples)) {
        }
        return samples;
    }
    // The samples played of the whole file at that volume and balance.
    std::vector<std::int16_t> Played(double volume, double balance)
    {
        counted<CDShowFilePlayerDeviceImpl> device = Device();
        EndCounter ends;
        device->SetEventsSink(&ends);
        device->SetVolume(volume);
        device->SetBalance(balance);
        device->SetFilename(files.wav.c_str());
        device->Play(0);
        EXPECT_TRUE(ends.WaitFor(1));
        std::vector<std::int16_t> captured = outputs->Captured();
        device->SetEventsSink(nullptr);
        device->Close();
        return captured;
    }

    tqc::testing::TestFolder folder;
    directx::testing::ToneFiles files{folder};
    OBJECT_CREATIONCTX context;
    std::shared_ptr<CVirtualOutputs> outputs = std::make_shared<CVirtualOutputs>();
};

TEST_F(FilePlayerDevice, AnEmptyNameLeavesNoPlayerPlayMakesTheStatePlayingAndTheTimesAreUnknown)
{
    counted<CDShowFilePlayerDeviceImpl> device = Device();
    EXPECT_EQ(device->GetState(), IDShowFilePlayerDevice::kStopped);
    device->Open();
    device->SetFilename(nullptr);
    EXPECT_STREQ(device->GetFilename(), "");
    EXPECT_FALSE(device->HasPlayer());
    device->Play(0);
    EXPECT_EQ(device->GetState(), IDShowFilePlayerDevice::kPlaying);
    EXPECT_FALSE(device->HasPlayer());
    EXPECT_EQ(device->GetPosition(), kUnknown);
    EXPECT_EQ(device->GetDuration(), kUnknown);
    device->SetPosition(kSecond / 2);  // nothing without a player
    device->Pause();
    EXPECT_EQ(device->GetState(), IDShowFilePlayerDevice::kPaused);
    device->Stop();
    EXPECT_EQ(device->GetState(), IDShowFilePlayerDevice::kStopped);
    EXPECT_EQ(outputs->Opened(), 0);
}

TEST_F(FilePlayerDevice, PlayAtZeroGoesOnAPositiveTimeSeeksAndOneBeyondTheDurationDoesNot)
{
    outputs->SetBudget(0);  // nothing plays: the position stays where it was put
    counted<CDShowFilePlayerDeviceImpl> device = Device();
    device->SetFilename(files.wav.c_str());
    ASSERT_TRUE(device->HasPlayer());
    EXPECT_EQ(device->GetState(), IDShowFilePlayerDevice::kStopped);
    EXPECT_NEAR(double(device->GetDuration()), double(kSecond), kSecond / 100.0);
    EXPECT_EQ(device->GetPosition(), 0);
    device->Play(kSecond / 2);
    EXPECT_EQ(device->GetState(), IDShowFilePlayerDevice::kPlaying);
    EXPECT_EQ(device->GetPosition(), kSecond / 2);
    device->Play(0);
    EXPECT_EQ(device->GetPosition(), kSecond / 2);
    device->Play(3 * kSecond);
    EXPECT_EQ(device->GetPosition(), kSecond / 2);
    device->SetPosition(-1);
    EXPECT_EQ(device->GetPosition(), kSecond / 2);
    device->SetPosition(kSecond / 4);
    EXPECT_EQ(device->GetPosition(), kSecond / 4);
    // 0.1 s more played from there.
    outputs->SetBudget(directx::testing::kVirtualRate / 10);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device->GetPosition() < kSecond / 4 + kSecond / 10 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(device->GetPosition(), kSecond / 4 + kSecond / 10);
    // Stop ends the player: the next Play starts the file afresh.
    device->Stop();
    EXPECT_FALSE(device->HasPlayer());
    EXPECT_EQ(device->GetPosition(), kUnknown);
    device->Play(0);
    EXPECT_TRUE(device->HasPlayer());
    EXPECT_EQ(device->GetPosition(), 0);
}

TEST_F(FilePlayerDevice, AVolumeOfTwoIsStoredAsOneWithAPlayerAndAsTwoWithoutUntilAPlayerClampsIt)
{
    counted<CDShowFilePlayerDeviceImpl> device = Device();
    device->SetVolume(2.0);
    EXPECT_EQ(device->GetVolume(), 2.0);
    device->SetBalance(-3.0);
    EXPECT_EQ(device->GetBalance(), -3.0);
    device->SetFilename(files.wav.c_str());
    device->SetVolume(2.0);
    EXPECT_EQ(device->GetVolume(), 1.0);
    device->SetBalance(-3.0);
    EXPECT_EQ(device->GetBalance(), -1.0);
    // Full volume: the gains of a clamped 2.0.
    EXPECT_EQ(CDShowFilePlayerDeviceImpl::ChannelGains(2.0, 0.0), std::make_pair(1.0, 1.0));
}

TEST_F(FilePlayerDevice, AnOutputThatIsNotThereOrDiffersInCaseAndAFileThatCannotBeDecodedFailTheSameWay)
{
    struct Case {
        std::string id;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"No such renderer", files.wav, "AudioRenderer is null\n"},
        {"virtual renderer", files.wav, "AudioRenderer is null\n"},
        {"Virtual Renderer", files.wav, "AudioRenderer is null\n"},
        {kVirtualRenderer, files.text, "Error rendering file\n"},
        {kVirtualRenderer, folder / "absent.wav", "Error rendering file\n"},
        {kVirtualRenderer, folder.Path(), "Error rendering file\n"},  // a folder
        {kVirtualRenderer, folder / "fifo.wav", "Error rendering file\n"},  // never waited on
    };
    ASSERT_EQ(::mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.file);
        counted<CDShowFilePlayerDeviceImpl> device = Device(c.id);
        EXPECT_EQ(FailureOf([&] { device->SetFilename(c.file.c_str()); }), "Error initializing dshow player device");
        EXPECT_THAT(device->LastPlayerFailure(), ::testing::StartsWith(c.reason));
        EXPECT_FALSE(device->HasPlayer());
        EXPECT_STREQ(device->GetFilename(), "");
        EXPECT_EQ(FailureOf([&] { device->Play(0); }), "(no failure)");  // no file stored: nothing to build
    }
    // A player there is stays when the next file fails.
    counted<CDShowFilePlayerDeviceImpl> device = Device();
    device->SetFilename(files.wav.c_str());
    EXPECT_EQ(FailureOf([&] { device->SetFilename(files.text.c_str()); }), "Error initializing dshow player device");
    EXPECT_TRUE(device->HasPlayer());
    EXPECT_EQ(device->GetFilename(), files.wav);
}

TEST_F(FilePlayerDevice, EachEndOfTheStreamCallsTheSinkOnceAndEveryFormatHasItsDuration)
{
    for (const std::string* file : {&files.wav, &files.mp3, &files.ogg}) {
        SCOPED_TRACE(*file);
        counted<CDShowFilePlayerDeviceImpl> device = Device();
        EndCounter ends;
        device->SetEventsSink(&ends);
        device->SetFilename(file->c_str());
        EXPECT_NEAR(double(device->GetDuration()), double(kSecond), kSecond / 10.0);
        device->Play(0);
        ASSERT_TRUE(ends.WaitFor(1));
        EXPECT_NEAR(double(device->GetPosition()), double(device->GetDuration()), kSecond / 20.0);
        // Played again from the middle: one more end, and only one.
        device->SetPosition(kSecond / 2);
        ASSERT_TRUE(ends.WaitFor(2));
        device->SetPosition(0);
        ASSERT_TRUE(ends.WaitFor(3));
        device->SetEventsSink(nullptr);
        device->Close();
        EXPECT_EQ(ends.Count(), 3);
    }
}

TEST_F(FilePlayerDevice, TheSamplesPlayedAreScaledByTheVolumeLawAndTheBalanceSilencesTheOtherChannel)
{
    const std::vector<std::int16_t> reference = Decoded(files.wav);
    ASSERT_NEAR(double(reference.size()), 2.0 * directx::testing::kVirtualRate, 2.0 * directx::testing::kVirtualRate / 100);
    EXPECT_EQ(Played(1.0, 0.0), reference);

    const double half = CDShowFilePlayerDeviceImpl::ChannelGains(0.5, 0.0).first;
    EXPECT_NEAR(half, std::pow(10.0, -904.0 / 2000.0), 1e-6);
    const std::vector<std::int16_t> halved = Played(0.5, 0.0);
    ASSERT_EQ(halved.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(halved[i], std::int16_t(std::lround(reference[i] * half))) << i;

    const std::vector<std::int16_t> silent = Played(0.0, 0.0);
    ASSERT_EQ(silent.size(), reference.size());
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 0), std::ptrdiff_t(silent.size()));

    for (const double balance : {1.0, -1.0}) {
        SCOPED_TRACE(balance);
        const std::vector<std::int16_t> panned = Played(1.0, balance);
        ASSERT_EQ(panned.size(), reference.size());
        const std::size_t quiet = balance > 0 ? 0 : 1;
        for (std::size_t i = 0; i < reference.size(); ++i)
            ASSERT_EQ(panned[i], i % 2 == quiet ? 0 : reference[i]) << i;
    }
}

TEST_F(FilePlayerDevice, TheEnumeratorListsTheOutputsByNameAndChecksItsIndexes)
{
    counted<CDShowFilePlayerDeviceEnumeratorImpl> listing(new CDShowFilePlayerDeviceEnumeratorImpl(&context, outputs));
    ASSERT_EQ(listing->GetDeviceCount(), 1);
    EXPECT_STREQ(listing->GetDeviceID(0), kVirtualRenderer);
    EXPECT_STREQ(listing->GetDeviceName(0), kVirtualRenderer);
    EXPECT_EQ(FailureOf([&] { listing->GetDeviceID(1); }),
              "Error while accessing a collection.\nValid range index is [0-0]\nRequired index is 1.\n");
}

}  // namespace file_player_device_test
