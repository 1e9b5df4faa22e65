// A catalog module for the extractor's tests in the kernel library, catalog
// "openni1_fixture": "ScriptedOpenNIExtractor", the OpenNIExtractor block over
// a scripted USB layer and scripted sensors that the test sets through the
// exports below: a number of attached motors, and a log of what the block
// asked of them, one line per call (a control transfer as its 8 set-up bytes
// in hexadecimal); the simulated sensor's context with a number of devices and
// user generators, or the OpenNI 1 run time's. "ScriptedOniPlayer" is the
// OniPlayer block over a scripted recording, when the test asks for one.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni/oni_player.h"
#include "catalogs/rgbd_openni/openni_context.h"
#include "catalogs/rgbd_openni/openni_extractor.h"
#include "catalogs/rgbd_openni/openni_usb.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"

namespace {

using namespace Qev;
using namespace Qev::openni;

constexpr Status kScriptedFailure = 0x10001;

std::mutex g_sceneLock;
std::vector<SimulatedPerson> g_scene;

std::vector<SimulatedPerson> Scene()
{
    std::lock_guard lock(g_sceneLock);
    return g_scene;
}

std::mutex g_logLock;
std::string g_log;
std::vector<int> g_motors;  // one handle address per attached motor

void Log(const std::string& line)
{
    std::lock_guard lock(g_logLock);
    g_log += line + "\n";
}

std::string PathOf(std::size_t index) { return "scripted/motor-" + std::to_string(index + 1); }

std::shared_ptr<const UsbCalls> ScriptedCalls(std::int32_t motors)
{
    g_motors.assign(static_cast<std::size_t>(motors), 0);
    auto calls = std::make_shared<UsbCalls>();
    calls->init = [] { return kStatusOK; };
    calls->enumerate = [](std::uint16_t vendorID, std::uint16_t productID, std::vector<std::string>* paths) {
        paths->clear();
        if (vendorID == kMotorVendorID && productID == kMotorProductID)
            for (std::size_t i = 0; i < g_motors.size(); ++i)
                paths->push_back(PathOf(i));
        return kStatusOK;
    };
    calls->open = [](const std::string& path, UsbDevice* device) {
        for (std::size_t i = 0; i < g_motors.size(); ++i)
            if (path == PathOf(i)) {
                *device = &g_motors[i];
                Log("open " + path);
                return kStatusOK;
            }
        return kScriptedFailure;
    };
    calls->sendControl = [](UsbDevice device, std::int32_t type, std::uint8_t request, std::uint16_t value,
                            std::uint16_t index, std::uint32_t timeout) {
        if (!device)
            return kScriptedFailure;
        std::string line;
        for (std::uint8_t byte : ControlSetupPacket(type, request, value, index)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x ", byte);
            line += hex;
        }
        line += "timeout " + std::to_string(timeout);
        Log(line);
        return kStatusOK;
    };
    calls->close = [](UsbDevice device) {
        for (std::size_t i = 0; i < g_motors.size(); ++i)
            if (device == &g_motors[i])
                Log("close " + PathOf(i));
        return kStatusOK;
    };
    calls->statusText = [](Status status) { return status == kStatusOK ? std::string("OK") : std::string("Error!"); };
    return calls;
}

// A recording of `frames` frames of a 4 x 2 depth map and, when asked, a
// 4 x 2 infrared map of 10-bit values: frame n holds depth (n, 1000 + n,
// 10000, 16383, 0, 1, 2, 3) and infrared (n, 255, 256, 1023, 1024, 0, 1, 2);
// each read hands over the next frame; the read past the last raises the end
// of the file and, repeating, hands over frame 1 again.
class CScriptedRecording final : public IRecording {
public:
    CScriptedRecording(std::int32_t frames, bool infrared) : m_frames(frames), m_infrared(infrared) {}

    Status FindStream(NodeType type) override
    {
        return type == NodeType::kDepth || (type == NodeType::kInfrared && m_infrared) ? kStatusOK
                                                                                      : kScriptedFailure;
    }
    Status StreamMode(NodeType type, MapMode* mode) override
    {
        if (FindStream(type) != kStatusOK)
            return kScriptedFailure;
        *mode = {kWidth, kHeight, 30};
        return kStatusOK;
    }
    void SetNewDataListener(NodeType type, std::function<void()> listener) override
    {
        std::lock_guard lock(m_lock);
        m_listeners[type] = std::move(listener);
    }
    void SetEndOfFileListener(std::function<void()> listener) override
    {
        std::lock_guard lock(m_lock);
        m_end = std::move(listener);
    }
    Status SetRepeat(bool repeat) override
    {
        m_repeat = repeat;
        return kStatusOK;
    }
    Status SetPlaybackSpeed(double) override { return kStatusOK; }
    Status StartGeneratingAll() override { return kStatusOK; }
    Status StopGeneratingAll() override { return kStatusOK; }
    Status ReadNext() override
    {
        std::lock_guard lock(m_lock);
        if (m_next > m_frames) {
            if (m_end)
                m_end();
            if (!m_repeat)
                return kStatusOK;
            m_next = 1;
        }
        Load(m_next++);
        return kStatusOK;
    }
    Status SeekToFirstFrame(NodeType) override
    {
        std::lock_guard lock(m_lock);
        Load(1);
        m_next = 2;
        return kStatusOK;
    }
    std::int32_t FrameCount(NodeType) override { return m_frames; }
    Status UpdateAndRead(NodeType type, MapView* map) override
    {
        std::lock_guard lock(m_lock);
        if (FindStream(type) != kStatusOK)
            return kScriptedFailure;
        map->xRes = kWidth;
        map->yRes = kHeight;
        map->bitDepth = type == NodeType::kInfrared ? 10 : 16;
        m_taken[type] = type == NodeType::kDepth ? m_depth : m_infraredMap;
        map->pixels = m_taken[type].data();
        map->frameID = static_cast<std::uint32_t>(m_loaded);
        return kStatusOK;
    }
    ISensorContext* UserGenerators() override
    {
        if (!m_users) {
            m_users = SimulatedSensorContext(1, 1, Scene());
            m_users->CreateDevice(0, "");
            m_users->SetMapMode(NodeType::kDepth, {kWidth * 80, kHeight * 120, 30});
        }
        return m_users.get();
    }
    std::string StatusText(Status status) override { return status == kStatusOK ? "OK" : "Scripted failure"; }

private:
    static constexpr std::int32_t kWidth = 4;
    static constexpr std::int32_t kHeight = 2;

    void Load(std::int32_t frame)
    {
        m_loaded = frame;
        const auto n = static_cast<std::uint16_t>(frame);
        m_depth = {n, static_cast<std::uint16_t>(1000 + n), 10000, 16383, 0, 1, 2, 3};
        m_infraredMap = {n, 255, 256, 1023, 1024, 0, 1, 2};
        for (const auto& [type, listener] : m_listeners)
            if (listener)
                listener();
    }

    std::int32_t m_frames;
    bool m_infrared;
    bool m_repeat = false;
    std::mutex m_lock;
    std::map<NodeType, std::function<void()>> m_listeners;
    std::function<void()> m_end;
    std::int32_t m_next = 1;
    std::int32_t m_loaded = 0;
    std::vector<std::uint16_t> m_depth = std::vector<std::uint16_t>(8, 0);
    std::vector<std::uint16_t> m_infraredMap = std::vector<std::uint16_t>(8, 0);
    std::map<NodeType, std::vector<std::uint16_t>> m_taken;
    std::unique_ptr<ISensorContext> m_users;
};

IObject* CreatePlayer(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new COniPlayer(context); });
}

IObject* Create(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CKinectExtractor(context); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("openni1_fixture")
    .add_language(1033).name("OpenNI fixture").description("The OpenNI extractor over a scripted USB layer")
    .registrant();

block_class_registrant g_extractor = block_class_registrant("ScriptedOpenNIExtractor")
    .add_language(1033).name("ScriptedOpenNIExtractor").description("OpenNIExtractor over scripted motors")
    .library("Fixture")
    .registrant()
    .factory(&Create);

block_class_registrant g_player = block_class_registrant("ScriptedOniPlayer")
    .add_language(1033).name("ScriptedOniPlayer").description("OniPlayer over a scripted recording")
    .library("Fixture")
    .registrant()
    .factory(&CreatePlayer);

}  // namespace

// From now on the blocks made see that many motors, and as many simulated
// devices with one user generator each; the log starts empty.
extern "C" QEV_EXPORT void OpenNIFixture_Script(std::int32_t motors)
{
    {
        std::lock_guard lock(g_logLock);
        g_log.clear();
    }
    InstallUsbCalls(ScriptedCalls(motors));
    {
        std::lock_guard lock(g_sceneLock);
        g_scene.clear();
    }
    InstallSensorContextFactory([motors](Status* status) {
        *status = kStatusOK;
        return SimulatedSensorContext(motors, 1, Scene());
    });
}

// From now on the blocks' contexts are simulated ones with that many devices
// and user generators; with a negative device count, the run time's.
extern "C" QEV_EXPORT void OpenNIFixture_Sensors(std::int32_t devices, std::int32_t userGenerators)
{
    if (devices < 0) {
        InstallSensorContextFactory(nullptr);
        return;
    }
    InstallSensorContextFactory([devices, userGenerators](Status* status) {
        *status = kStatusOK;
        return SimulatedSensorContext(devices, userGenerators, Scene());
    });
}

// The people of the scenes of the contexts made from now on.
extern "C" QEV_EXPORT void OpenNIFixture_Scene(const Qev::openni::SimulatedPerson* people, std::int32_t count)
{
    std::lock_guard lock(g_sceneLock);
    g_scene.assign(people, people + count);
}

// The log so far (at most room - 1 characters and a terminating zero); its length.
extern "C" QEV_EXPORT std::int32_t OpenNIFixture_Log(char* text, std::int32_t room)
{
    std::lock_guard lock(g_logLock);
    if (room > 0) {
        const std::size_t copied = std::min<std::size_t>(g_log.size(), static_cast<std::size_t>(room - 1));
        std::memcpy(text, g_log.data(), copied);
        text[copied] = '\0';
    }
    return static_cast<std::int32_t>(g_log.size());
}

// From now on the players open a scripted recording of that many frames
// (with an infrared stream when asked) whatever file they name; with 0
// frames, the run time's recordings again.
extern "C" QEV_EXPORT void OpenNIFixture_Recording(std::int32_t frames, std::int32_t infrared)
{
    if (frames <= 0) {
        InstallRecordingFactory(nullptr);
        return;
    }
    InstallRecordingFactory([frames, infrared](const std::string&, Status* status) -> std::unique_ptr<IRecording> {
        *status = kStatusOK;
        return std::make_unique<CScriptedRecording>(frames, infrared != 0);
    });
}
