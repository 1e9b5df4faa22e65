// The module QevSystemDirectX as the kernel meets it: its signature against
// the class table, a start that maps none of its sound libraries, and its
// sound devices and enumerators made by the kernel: their start-up messages
// without a server, and on a JACK server of the test's own (the dummy
// driver at 44100 Hz, 1102 frames a cycle) its endpoint listed, opened,
// started and stopped. The server cases skip with a message where jackd
// cannot start.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/media/jack_client_close.h"
#include "common/drawing/bitmap.h"
#include "catalogs/system_directx/sound/dsound_devices.h"
#include "catalogs/system_directx/testing/failure_of.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDevice.h"
#include "qev/IDeviceMapper.h"
#include "qev/IDllSignature.h"
#include "qev/IDShowFilePlayerDevice.h"
#include "qev/IJoystickDevice.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace directx_module_test {

using namespace Qev;
using namespace Qev::testing;

// Every class of the module, in the order it registers them. A row is turned
// on when its class is built: with the last one on, the English signature
// holds exactly 20 classes.
enum class Kind { kBlock, kDevice, kEnumerator };
enum class Form { kOlder, kNewer };
struct ClassRow {
    const char* id;
    Kind kind;
    Form form;
    const char* english;  // null for an enumerator
    const char* italian;  // null: no Italian record
    const char* category;
    const char* italianCategory;
    std::int32_t bitmap;
    bool built;
};

const std::vector<ClassRow>& ClassTable()
{
    static const std::vector<ClassRow> rows = {
        {"dsoundoutput_device", Kind::kDevice, Form::kOlder, "DirectSound output device",
         "Dispositivo di uscita DirectSound", nullptr, nullptr, 0, true},
        {"dsoundoutput_device", Kind::kEnumerator, Form::kOlder, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"dsoundinput_device", Kind::kDevice, Form::kOlder, "DirectSound input device",
         "Dispositivo di acquisizione DirectSound", nullptr, nullptr, 0, true},
        {"dsoundinput_device", Kind::kEnumerator, Form::kOlder, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"dsound_input", Kind::kBlock, Form::kOlder, "DirectSoundInput", nullptr, "Audio.Input", nullptr, 104, true},
        {"dsound_output", Kind::kBlock, Form::kOlder, "DirectSoundOutput", "DirectSound Output", "Audio.Output",
         "Audio.Uscite", 103, true},
        {"D3DImageDisplay", Kind::kBlock, Form::kNewer, "DisplayDirectX-Interact", nullptr, "ImageAndVideo.Output",
         nullptr, 141, true},
        {"image_display", Kind::kBlock, Form::kNewer, "DisplayDirectX", nullptr, "ImageAndVideo.Output", nullptr, 102,
         true},
        {"screen_capture", Kind::kBlock, Form::kNewer, "ScreenCapture", nullptr, "ImageAndVideo.Input", nullptr, 101,
         true},
        {"video_tape_recorder_device", Kind::kDevice, Form::kNewer, "VideoTapeRecorderDevice", nullptr, nullptr,
         nullptr, 0, true},
        {"video_tape_recorder_device", Kind::kEnumerator, Form::kNewer, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"WDMVideoinput_device", Kind::kDevice, Form::kOlder, "WDM video input device",
         "Dispositivo di acquisizione video", nullptr, nullptr, 0, true},
        {"WDMVideoinput_device", Kind::kEnumerator, Form::kOlder, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"wdmvideo_input", Kind::kBlock, Form::kOlder, "FrameGrabber", "Acquisizione Periferica WDM ",
         "ImageAndVideo.Input", "Immagini.Input", 139, true},
        {"joystick_device", Kind::kEnumerator, Form::kNewer, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"joystick_device", Kind::kDevice, Form::kNewer, "Joystick device", nullptr, nullptr, nullptr, 0, true},
        {"Joystick", Kind::kBlock, Form::kNewer, "Joystick", nullptr, "Peripherals.Joystick", nullptr, 105, true},
        {"dshow_file_player_device", Kind::kDevice, Form::kNewer, "DShowFilePlayerDevice", nullptr, nullptr, nullptr,
         0, true},
        {"dshow_file_player_device", Kind::kEnumerator, Form::kNewer, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"file_player", Kind::kBlock, Form::kNewer, "FilePlayer", nullptr, "Audio.Output", nullptr, 140, true},
    };
    return rows;
}

// The id of the endpoint "system" of PortAudio's JACK host API, in every run.
constexpr const char* kJackEndpoint = "{7A634B62-C4E1-5D0E-A068-8EFD5B0BE2B5}";


// The black pixels of a bitmap resource (none in a picture without lettering).
int DarkPixels(const std::vector<std::uint8_t>& resource)
{
    const std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decode(resource);
    if (!picture)
        return -1;
    int dark = 0;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const auto pixel = picture->pixel(x, y);
            dark += pixel.r == 0 && pixel.g == 0 && pixel.b == 0;
        }
    return dark;
}

std::set<std::string> Built(Kind kind, bool italian = false)
{
    std::set<std::string> ids;
    for (const ClassRow& row : ClassTable())
        if (row.kind == kind && row.built && (!italian || row.italian))
            ids.insert(row.id);
    return ids;
}

TEST(DirectXModule, TheClassTableHoldsTwentyClassesInCatalogSystemWithTheirLanguagesByForm)
{
    EXPECT_EQ(ClassTable().size(), 20u);
    for (const ClassRow& row : ClassTable()) {
        SCOPED_TRACE(row.id);
        // The newer form has one English record; the older one an Italian one too, but "dsound_input".
        if (row.kind == Kind::kEnumerator)
            continue;
        const bool italian = row.form == Form::kOlder && std::string(row.id) != "dsound_input";
        EXPECT_EQ(row.italian != nullptr, italian);
    }
    const auto frameGrabber = std::find_if(ClassTable().begin(), ClassTable().end(),
                                           [](const ClassRow& row) { return std::string(row.id) == "wdmvideo_input"; });
    ASSERT_NE(frameGrabber, ClassTable().end());
    EXPECT_EQ(std::string(frameGrabber->italian), "Acquisizione Periferica WDM ");  // the trailing blank kept
}

TEST(DirectXModule, ItsSignaturesListTheBuiltRowsInCatalogSystemWithTheirTexts)
{
    InOwnProcess(QEV_DIRECTX_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<const char* (*)()>(module, "QevUserDll_GetDllIdentifier")(),
                     "SystemDirectX_A29D68D1-957B-4a10-9897-D46709CBE80D");
        IDllSignature* english = ModuleSignature(module, 1033);
        ASSERT_NE(english, nullptr);
        EXPECT_STREQ(english->GetCatalogID(), "system");
        EXPECT_EQ(ClassIDs(english->GetBlockClassInfos()), Built(Kind::kBlock));
        EXPECT_EQ(ClassIDs(english->GetDeviceClassInfos()), Built(Kind::kDevice));
        EXPECT_EQ(ClassIDs(english->GetDeviceEnumeratorInfos()), Built(Kind::kEnumerator));
        // No records of its own: catalog "system" and its people are another module's.
        EXPECT_EQ(english->GetAuthorInfos()->GetCount(), 0);
        EXPECT_EQ(english->GetCompanyInfos()->GetCount(), 0);
        EXPECT_EQ(english->GetLicenceInfos()->GetCount(), 0);

        IDllSignature* italian = ModuleSignature(module, 1040);
        ASSERT_NE(italian, nullptr);
        EXPECT_STREQ(italian->GetCatalogID(), "system");
        EXPECT_EQ(ClassIDs(italian->GetDeviceClassInfos()), Built(Kind::kDevice, true));
        EXPECT_EQ(ClassIDs(italian->GetBlockClassInfos()), Built(Kind::kBlock, true));
        EXPECT_TRUE(ClassIDs(italian->GetDeviceEnumeratorInfos()).empty());

        for (const ClassRow& row : ClassTable()) {
            if (!row.built || row.kind != Kind::kDevice)
                continue;
            SCOPED_TRACE(row.id);
            auto* info = english->GetDeviceClassInfos()->GetByID(row.id);
            ASSERT_NE(info, nullptr);
            EXPECT_STREQ(info->GetName(), row.english);
            // The tape recorder's and the joystick's people differ from the sound devices'.
            const bool recorder = std::string(row.id) == "video_tape_recorder_device" ||
                                  std::string(row.id) == "dshow_file_player_device";
            const bool newer = row.form == Form::kNewer;
            EXPECT_STREQ(info->GetCompany(), newer ? "sorvel" : "tenquil");
            EXPECT_STREQ(info->GetLicence(), recorder ? "dedo_rerover" : "system_license");
            EXPECT_EQ(info->GetAuthors()->count,
                      std::string(row.id) == "video_tape_recorder_device" ? 2 : (newer ? 1 : 3));
            EXPECT_EQ(info->GetBitmap(), row.bitmap);
            if (row.italian) {
                auto* italianInfo = italian->GetDeviceClassInfos()->GetByID(row.id);
                ASSERT_NE(italianInfo, nullptr);
                EXPECT_STREQ(italianInfo->GetName(), row.italian);
            }
        }
        for (const ClassRow& row : ClassTable()) {
            if (!row.built || row.kind != Kind::kBlock)
                continue;
            SCOPED_TRACE(row.id);
            auto* info = english->GetBlockClassInfos()->GetByID(row.id);
            ASSERT_NE(info, nullptr);
            EXPECT_STREQ(info->GetName(), row.english);
            EXPECT_STREQ(info->GetLibrary(), row.category);
            EXPECT_EQ(info->GetBitmap(), row.bitmap);
            EXPECT_EQ(ModuleBitmapFormat(module, static_cast<std::uint32_t>(row.bitmap)).width, 16);
            // Its picture shows its short name in dark letters, whichever form its info has.
            EXPECT_GT(DarkPixels(ModuleBitmapBytes(module, static_cast<std::uint32_t>(row.bitmap))), 20) << row.english;
            if (row.italian) {
                auto* italianInfo = italian->GetBlockClassInfos()->GetByID(row.id);
                ASSERT_NE(italianInfo, nullptr);
                EXPECT_STREQ(italianInfo->GetName(), row.italian);
                EXPECT_STREQ(italianInfo->GetLibrary(), row.italianCategory);
            }
        }
        auto* enumerators = english->GetDeviceEnumeratorInfos();
        // Shared: the tape recorder, whose users share one opening.
        for (std::int32_t i = 0; i < enumerators->GetCount(); ++i)
            EXPECT_EQ(enumerators->GetAt(i)->GetFlag(),
                      std::string(enumerators->GetAt(i)->GetID()) == "video_tape_recorder_device")
                << enumerators->GetAt(i)->GetID();
    });
}

TEST(DirectXModule, ItsRegistrationLoadsWithoutItsImplementationPart)
{
    InOwnProcess(QEV_DIRECTX_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        // The part with PortAudio (which this test program links itself) is not mapped.
        EXPECT_EQ(MappedFiles().find("QevSystemDirectX_impl"), std::string::npos);
    });
}

// ---- Devices made by the kernel ----------------------------------------------------

// The device of the class for the physical id, through a virtual device of
// the test's mapped onto it.
IDevice* Device(const char* classID, const std::string& physicalID)
{
    const std::string virtualID = std::string("test ") + classID;
    TestKernel().GetDeviceMapper()->MapVirtualDevice("system", classID, physicalID.c_str(), virtualID.c_str());
    return Services().CreateDevice("system", classID, virtualID.c_str());
}

Held<IDSoundInputDevice> InputDevice(const std::string& physicalID)
{
    IDevice* device = Device("dsoundinput_device", physicalID);
    auto* input = dynamic_cast<IDSoundInputDevice*>(device);
    EXPECT_NE(input, nullptr);
    return Held<IDSoundInputDevice>(input);
}

Held<IDSoundOutputDevice> OutputDevice(const std::string& physicalID)
{
    IDevice* device = Device("dsoundoutput_device", physicalID);
    auto* output = dynamic_cast<IDSoundOutputDevice*>(device);
    EXPECT_NE(output, nullptr);
    return Held<IDSoundOutputDevice>(output);
}

using Qev::directx::testing::FailureOf;

// No JACK server of that name, and no server started for a look.
void WithoutServer()
{
    setenv("JACK_DEFAULT_SERVER", "qev-directx-no-server", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
}

// The kernel's abort time-out for the devices made in the scope.
class AbortTimeout {
public:
    explicit AbortTimeout(TIME timeout) : m_previous(Services().GetPropertyTime("kernel", "abort_timeout"))
    {
        Services().SetPropertyTime("kernel", "abort_timeout", timeout);
    }
    ~AbortTimeout() { Services().SetPropertyTime("kernel", "abort_timeout", m_previous); }

private:
    TIME m_previous;
};

TEST(DirectXSoundDevices, WithoutEndpointsEachEnumeratorListsNoneAndRefusesIndexZeroWithTheRangeZeroToMinusOne)
{
    WithoutServer();
    for (const char* classID : {"dsoundinput_device", "dsoundoutput_device"}) {
        SCOPED_TRACE(classID);
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", classID));
        ASSERT_NE(enumerator.get(), nullptr);
        EXPECT_EQ(enumerator->GetDeviceCount(), 0);
        EXPECT_EQ(FailureOf([&] { enumerator->GetDeviceID(0); }),
                  "Error while accessing a collection.\nValid range index is [0--1]\nRequired index is 0.\n");
        EXPECT_EQ(FailureOf([&] { enumerator->GetDeviceName(0); }),
                  "Error while accessing a collection.\nValid range index is [0--1]\nRequired index is 0.\n");
    }
}

TEST(DirectXSoundDevices, AnIdThatIsNoGuidOrNamesNoEndpointFailsInitWithTheStartUpTexts)
{
    WithoutServer();
    const std::string absent = kJackEndpoint;
    struct Case {
        std::string id;
        const char* capture;
        const char* render;
    };
    for (const Case& c : {Case{"0", "Error initializing dsound device input", "Error initializing dsound output device"},
                          Case{"", "Error initializing dsound device input", "Error initializing dsound output device"},
                          Case{"{not a guid}", "Error initializing dsound device input",
                               "Error initializing dsound output device"},
                          Case{absent, "Error initializing dsound device input",
                               "Error initializing dsound output device: No sound driver is available for use"}}) {
        SCOPED_TRACE(c.id);
        Held<IDSoundInputDevice> input = InputDevice(c.id);
        ASSERT_NE(input.get(), nullptr);
        EXPECT_EQ(FailureOf([&] { input->Init(nullptr); }), c.capture);
        EXPECT_FALSE(input->Start());
        Held<IDSoundOutputDevice> output = OutputDevice(c.id);
        ASSERT_NE(output.get(), nullptr);
        EXPECT_EQ(FailureOf([&] { output->Init(); }), c.render);
        output->Done();
        input->Done();
    }
}

// No game controller on this machine: the module's enumerator lists none;
// its device refuses an id that is no GUID (a name in its place) and reads
// nothing before Open.
TEST(DirectXJoystickDevice, WithoutControllersTheEnumeratorListsNoneAndANonGuidIdFailsOpen)
{
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", "joystick_device"));
    ASSERT_NE(enumerator.get(), nullptr);
    if (enumerator->GetDeviceCount() > 0)
        GTEST_SKIP() << "this machine has a game controller: " << enumerator->GetDeviceName(0);
    for (std::int32_t index : {0, -1, 1}) {
        const std::string expected = "Error while accessing a collection.\nValid range index is [0--1]\nRequired index is " +
                                     std::to_string(index) + ".\n";
        EXPECT_EQ(FailureOf([&] { enumerator->GetDeviceID(index); }), expected);
        EXPECT_EQ(FailureOf([&] { enumerator->GetDeviceName(index); }), expected);
    }
    for (const char* id : {"Joystick", "", "{7A634B62-C4E1-5D0E-A068-8EFD5B0BE2B5}"}) {
        SCOPED_TRACE(id);
        auto* joystick = dynamic_cast<IJoystickDevice*>(Device("joystick_device", id));
        ASSERT_NE(joystick, nullptr);
        Held<IJoystickDevice> held(joystick);
        joystick->Update();
        EXPECT_EQ(joystick->GetButtonCount(), 0);
        EXPECT_EQ(FailureOf([&] { joystick->Open(); }), "Cannot initialize the joystick device.\n");
        joystick->Update();
        joystick->Close();
        joystick->Update();
    }
}

// The file player made by the kernel: an output that is not there fails the
// player's creation with its text, and without a file nothing is built.
TEST(DirectXFilePlayerDevice, AnOutputThatIsNotThereFailsThePlayerAndWithoutAFileNothingIsBuilt)
{
    WithoutServer();
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", "dshow_file_player_device"));
    ASSERT_NE(enumerator.get(), nullptr);
    for (std::int32_t i = 0; i < enumerator->GetDeviceCount(); ++i)
        EXPECT_STREQ(enumerator->GetDeviceID(i), enumerator->GetDeviceName(i));
    auto* player = dynamic_cast<IDShowFilePlayerDevice*>(Device("dshow_file_player_device", "No such output"));
    ASSERT_NE(player, nullptr);
    Held<IDShowFilePlayerDevice> held(player);
    player->Open();
    player->Play(0);
    EXPECT_EQ(player->GetState(), 0);
    EXPECT_EQ(player->GetPosition(), static_cast<TIME>(0x8000000000000000ull));
    EXPECT_EQ(FailureOf([&] { player->SetFilename("/proc/self/exe"); }), "Error initializing dshow player device");
    player->Close();
}

TEST(DirectXSoundDevices, AnAbortTimeoutBelowAMillisecondTimesTheStartUpOut)
{
    WithoutServer();
    const std::string id = kJackEndpoint;
    AbortTimeout timeout(9999);  // 9999 / 10000 = 0 ms
    Held<IDSoundInputDevice> input = InputDevice(id);
    ASSERT_NE(input.get(), nullptr);
    EXPECT_EQ(FailureOf([&] { input->Init(nullptr); }), "Timeout initializing dsound device input");
    Held<IDSoundOutputDevice> output = OutputDevice(id);
    ASSERT_NE(output.get(), nullptr);
    EXPECT_EQ(FailureOf([&] { output->Init(); }), "Timeout initializing dsound output device");
}

// ---- On a JACK server --------------------------------------------------------------

constexpr int kRate = 44100;
constexpr int kPeriod = 1102;

// The ports of the clients whose names start with `client`, of the kind.
std::size_t PortsOf(const std::string& client, unsigned long flags)
{
    jack_status_t status{};
    jack_client_t* look = jack_client_open("qev-directx-look", JackNoStartServer, &status);
    if (!look)
        return 0;
    std::size_t count = 0;
    if (const char** ports = jack_get_ports(look, ("^" + client).c_str(), JACK_DEFAULT_AUDIO_TYPE, flags)) {
        while (ports[count])
            ++count;
        jack_free(ports);
    }
    Qev::media::CloseJackClient(look);
    return count;
}

class DirectXSoundOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.Start(kRate, kPeriod))
            GTEST_SKIP() << "jackd did not start: " << m_server.LogTail(5);
        m_endpoint = kJackEndpoint;
    }

    JackServer m_server;
    std::string m_endpoint;
};

TEST_F(DirectXSoundOnJack, TheEnumeratorsListTheServersEndpointByItsStableGuid)
{
    for (const char* classID : {"dsoundinput_device", "dsoundoutput_device"}) {
        SCOPED_TRACE(classID);
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", classID));
        ASSERT_NE(enumerator.get(), nullptr);
        std::vector<std::string> ids, names;
        for (std::int32_t i = 0; i < enumerator->GetDeviceCount(); ++i) {
            ids.push_back(enumerator->GetDeviceID(i));
            names.push_back(enumerator->GetDeviceName(i));
        }
        EXPECT_EQ(ids, std::vector<std::string>{m_endpoint});
        EXPECT_EQ(names, std::vector<std::string>{"system"});
    }
}

TEST_F(DirectXSoundOnJack, ACaptureDeviceOpensStartsAndStopsItsEndpointOnItsManagerThread)
{
    Held<IDSoundInputDevice> input = InputDevice(m_endpoint);
    ASSERT_NE(input.get(), nullptr);
    input->SetSamplesPerBuffer(kPeriod);
    EXPECT_EQ(input->GetActualPhysicalBufferDuration(), 0);
    input->Init(nullptr);
    EXPECT_EQ(input->GetActualPhysicalBufferDuration(), 10245351);  // 41 blocks of 1102 frames at 44100 Hz
    EXPECT_EQ(PortsOf("PortAudio", JackPortIsInput), 0u);  // opened when started
    ASSERT_TRUE(input->Start());
    EXPECT_TRUE(RunningPatch::WaitFor([] { return PortsOf("PortAudio", JackPortIsInput) == 2; }));
    EXPECT_EQ(input->Stop(), 0u);
    EXPECT_TRUE(RunningPatch::WaitFor([] { return PortsOf("PortAudio", JackPortIsInput) == 0; }));
    // Started again after a stop, and let go by Done.
    ASSERT_TRUE(input->Start());
    EXPECT_TRUE(RunningPatch::WaitFor([] { return PortsOf("PortAudio", JackPortIsInput) == 2; }));
    input->Done();
    EXPECT_TRUE(RunningPatch::WaitFor([] { return PortsOf("PortAudio", JackPortIsInput) == 0; }));
    EXPECT_FALSE(input->Start());
}

TEST_F(DirectXSoundOnJack, ARenderDeviceOpensItsEndpointAtInitAndLetsItGoAtDone)
{
    Held<IDSoundOutputDevice> output = OutputDevice(m_endpoint);
    ASSERT_NE(output.get(), nullptr);
    output->Init();
    EXPECT_TRUE(RunningPatch::WaitFor([] { return PortsOf("PortAudio", JackPortIsOutput) == 2; }));
    JackRecorder recorder(2, 0);
    ASSERT_TRUE(recorder.IsOpen());
    ASSERT_TRUE(recorder.ConnectFrom("PortAudio"));
    const std::size_t cycles = recorder.Cycles();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return recorder.Cycles() > cycles + 4; }));
    output->Start();
    output->Stop();
    output->Done();
    EXPECT_TRUE(RunningPatch::WaitFor([] { return PortsOf("PortAudio", JackPortIsOutput) == 0; }));
}

// The ring of an input of 1102 samples at 44100 Hz holds 41 blocks; the
// volume is read from the ring's attenuation once the device is
// initialised, and is the stored value before; sizes the ring cannot have fail Init.
TEST_F(DirectXSoundOnJack, ARenderDeviceSizesItsRingAndTurnsItsVolumeIntoTheRingsAttenuation)
{
    Held<IDSoundOutputDevice> output = OutputDevice(m_endpoint);
    ASSERT_NE(output.get(), nullptr);
    output->SetSamplesPerBuffer(1102);
    output->SetSamplingRate(kRate);
    output->SetVolume(0.25);
    EXPECT_DOUBLE_EQ(output->GetVolume(), 0.25);
    output->Init();
    EXPECT_EQ(output->GetActualPhysicalBufferDuration(), 10245326);
    // Read back from the ring's attenuation: within 0.01 of what was set.
    EXPECT_NEAR(output->GetVolume(), 0.25, 0.01);
    for (const double volume : {0.5, 0.0, 1.0, 7.0, -1.0}) {
        SCOPED_TRACE(volume);
        output->SetVolume(volume);
        EXPECT_NEAR(output->GetVolume(), std::clamp(volume, 0.0, 1.0), 0.01);
    }
    output->Done();

    for (const auto& [samples, rate, duration] :
         {std::tuple{0, kRate, TIME{10000000}}, {1102, 0, TIME{10000000}}, {1102, kRate, TIME{1} << 62}}) {
        SCOPED_TRACE(samples);
        output->SetSamplesPerBuffer(samples);
        output->SetSamplingRate(rate);
        output->SetPhysicalBufferDuration(duration);
        EXPECT_EQ(FailureOf([&] { output->Init(); }), "Error initializing dsound output device");
        EXPECT_EQ(output->GetActualPhysicalBufferDuration(), 0);
    }
}

TEST_F(DirectXSoundOnJack, AFormatTheEndpointRefusesFailsInitWithItsReasonOrWithoutOne)
{
    struct Case {
        std::int32_t rate;
        const char* render;
    };
    for (const Case& c : {Case{48000, "Error initializing dsound output device: The specified WAVE format is not supported"},
                          Case{0, "Error initializing dsound output device"}}) {
        SCOPED_TRACE(c.rate);
        Held<IDSoundOutputDevice> output = OutputDevice(m_endpoint);
        ASSERT_NE(output.get(), nullptr);
        output->SetSamplingRate(c.rate);
        EXPECT_EQ(FailureOf([&] { output->Init(); }), c.render);
        Held<IDSoundInputDevice> input = InputDevice(m_endpoint);
        input->SetSamplingRate(c.rate);
        EXPECT_EQ(FailureOf([&] { input->Init(nullptr); }), "Error initializing dsound device input");
    }
    // Sizes that would divide by zero or make empty blocks.
    Held<IDSoundInputDevice> input = InputDevice(m_endpoint);
    for (auto set : {+[](IDSoundInputDevice* d) { d->SetSamplesPerBuffer(0); },
                     +[](IDSoundInputDevice* d) { d->SetSamplesPerBuffer(-1102); },
                     +[](IDSoundInputDevice* d) { d->SetNumChannels(0); }}) {
        input->SetSamplesPerBuffer(kPeriod);
        input->SetNumChannels(2);
        set(input.get());
        EXPECT_EQ(FailureOf([&] { input->Init(nullptr); }), "Error initializing dsound device input");
        EXPECT_EQ(input->GetActualPhysicalBufferDuration(), 0);
    }
}

}  // namespace directx_module_test
