// A catalog module for the extractor's tests in the kernel library, catalog
// "openni1_fixture": "ScriptedOpenNIExtractor", the OpenNIExtractor block over
// a scripted USB layer and scripted sensors that the test sets through the
// exports below: a number of attached motors, and a log of what the block
// asked of them, one line per call (a control transfer as its 8 set-up bytes
// in hexadecimal); the simulated sensor's context with a number of devices and
// user generators, or the OpenNI 1 run time's.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
