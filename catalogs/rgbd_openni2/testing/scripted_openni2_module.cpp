// A catalog module for the OpenNI 2 extractor's tests in the kernel library,
// catalog "openni2_fixture": "ScriptedOpenNI20Extractor", the extractor over
// a scripted OpenNI 2 layer that the test drives through the exports below:
// the device list it gives, its initialisations, and connection notices sent
// from the test's own threads standing for OpenNI's.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni2/kinect_extractor_openni2.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"

namespace {

using namespace Qev;
using namespace Qev::openni2;

class CScriptedOpenNI2Api final : public CDevicelessOpenNI2Api {
public:
    bool Loaded() const override { return true; }
    int Initialize(int) override
    {
        std::lock_guard lock(m_lock);
        ++m_initializations;
        return m_initializeStatus;
    }
    void Shutdown() override
    {
        std::lock_guard lock(m_lock);
        ++m_shutdowns;
    }
    int RegisterDeviceCallbacks(IDeviceListener& listener, CallbackHandle* handle) override
    {
        std::lock_guard lock(m_lock);
        m_listeners.push_back(&listener);
        *handle = &listener;
        return kStatusOK;
    }
    void UnregisterDeviceCallbacks(CallbackHandle handle) override
    {
        // Waits for a notice in hand, so that none reaches a block gone.
        std::lock_guard notices(m_noticeLock);
        std::lock_guard lock(m_lock);
        std::erase(m_listeners, static_cast<IDeviceListener*>(handle));
    }
    int GetDeviceList(std::vector<DeviceEntry>& devices) override
    {
        std::lock_guard lock(m_lock);
        devices = m_devices;
        return kStatusOK;
    }
    std::string GetExtendedError() override { return "scripted"; }

    void SetDevices(std::vector<DeviceEntry> devices)
    {
        std::lock_guard lock(m_lock);
        m_devices = std::move(devices);
    }
    void SetInitializeStatus(int status)
    {
        std::lock_guard lock(m_lock);
        m_initializeStatus = status;
    }
    std::int32_t Notify(bool connected)
    {
        std::lock_guard notices(m_noticeLock);
        std::vector<IDeviceListener*> listeners;
        {
            std::lock_guard lock(m_lock);
            listeners = m_listeners;
        }
        const DeviceEntry device{"scripted://notice", "notice"};
        for (IDeviceListener* listener : listeners) {
            if (connected)
                listener->OnDeviceConnected(device);
            else
                listener->OnDeviceDisconnected(device);
        }
        return static_cast<std::int32_t>(listeners.size());
    }
    void Counts(std::int32_t* initializations, std::int32_t* shutdowns)
    {
        std::lock_guard lock(m_lock);
        *initializations = m_initializations;
        *shutdowns = m_shutdowns;
    }

private:
    std::mutex m_noticeLock;
    std::mutex m_lock;
    std::vector<DeviceEntry> m_devices;
    std::vector<IDeviceListener*> m_listeners;
    int m_initializeStatus = kStatusOK;
    std::int32_t m_initializations = 0;
    std::int32_t m_shutdowns = 0;
};

CScriptedOpenNI2Api g_api;

IObject* Create(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CKinectExtractorOpenNI2(context, g_api); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("openni2_fixture")
    .add_language(1033).name("OpenNI 2 fixture").description("The OpenNI 2 extractor over a scripted layer")
    .registrant();

block_class_registrant g_extractor = block_class_registrant("ScriptedOpenNI20Extractor")
    .add_language(1033).name("ScriptedOpenNI20Extractor").description("OpenNI20Extractor over the scripted layer")
    .library("Fixture")
    .registrant()
    .factory(&Create);

}  // namespace

// The devices the layer lists from now on: count URIs and names.
extern "C" QEV_EXPORT void OpenNI2Fixture_SetDevices(const char* const* uris, const char* const* names,
                                                     std::int32_t count)
{
    std::vector<DeviceEntry> devices;
    for (std::int32_t i = 0; i < count; ++i)
        devices.push_back({uris[i], names[i]});
    g_api.SetDevices(std::move(devices));
}

// What the layer's next initialisation answers.
extern "C" QEV_EXPORT void OpenNI2Fixture_SetInitializeStatus(std::int32_t status) { g_api.SetInitializeStatus(status); }

// A connection (or disconnection) notice to every block registered, on the
// calling thread; their number.
extern "C" QEV_EXPORT std::int32_t OpenNI2Fixture_Notify(bool connected) { return g_api.Notify(connected); }

// The initialisations and shut-downs the layer has seen.
extern "C" QEV_EXPORT void OpenNI2Fixture_Counts(std::int32_t* initializations, std::int32_t* shutdowns)
{
    g_api.Counts(initializations, shutdowns);
}
