// A catalog module for the tape recorder block's tests, catalog "system": the
// device class "video_tape_recorder_device", shared, whose enumerator lists
// one recorder, "deck_a". The device records the commands it receives and
// answers the status and timecode its script sets. The enumerator's count is
// set through "recorder_double_set_devices" (a class whose recorder comes
// later lists none until then).
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base/devices/testing/recorder_double.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IVideoTapeRecorderDevice.h"
#include "sdk/catalog_device.h"

namespace {

using namespace Qev;

class CRecorderDouble final : public CDeviceImpl<IVideoTapeRecorderDevice>, public testing::IRecorderScript {
public:
    using CDeviceImpl::CDeviceImpl;

    void Open() override
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back("Open");
        if (m_failOpen) {
            m_failOpen = false;
            throw CLogicExceptionImpl("The recorder does not answer.\n");
        }
        ++m_opened;
    }
    void Play() override { Note("Play"); }
    void Stop() override { Note("Stop"); }
    void Pause() override { Note("Pause"); }
    void FastForward() override { Note("FastForward"); }
    void Rewind() override { Note("Rewind"); }
    void StepForward() override { Note("StepForward"); }
    void StepBackward() override { Note("StepBackward"); }
    void Record() override { Note("Record"); }
    void PauseRecord() override { Note("PauseRecord"); }
    void Close() override
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back("Close");
        --m_opened;
    }
    TIME GetTimecode() override
    {
        std::lock_guard lock(m_lock);
        return m_timecode;
    }
    Status GetStatus() override
    {
        std::lock_guard lock(m_lock);
        return static_cast<Status>(m_status);
    }

    void SetStatus(std::int32_t status) override
    {
        std::lock_guard lock(m_lock);
        m_status = status;
    }
    void SetTimecode(TIME timecode) override
    {
        std::lock_guard lock(m_lock);
        m_timecode = timecode;
    }
    void FailNextOpen() override
    {
        std::lock_guard lock(m_lock);
        m_failOpen = true;
    }
    std::vector<std::string> TakeCalls() override
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_calls, {});
    }
    std::int32_t OpenCount() const override
    {
        std::lock_guard lock(m_lock);
        return m_opened;
    }

private:
    void Note(const char* call)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(call);
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::int32_t m_status = kStopped;
    TIME m_timecode = 0;
    std::int32_t m_opened = 0;
    bool m_failOpen = false;
};

std::atomic<std::int32_t> g_devices{1};

class CRecorderEnumerator final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    using CObjectImpl::CObjectImpl;
    std::int32_t GetDeviceCount() override { return g_devices.load(); }
    const char* GetDeviceID(std::int32_t) override { return "deck_a"; }
    const char* GetDeviceName(std::int32_t) override { return "Deck A"; }
};

template <class T>
IObject* Create(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new T(context); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("system")
    .add_language(1033).name("System (test double)").description("A tape recorder for the tests").registrant();

company_registrant g_company = company_registrant("recorder_double_company")
    .add_language(1033).name("Test double").description("Makes test doubles").registrant();
licence_registrant g_licence = licence_registrant("recorder_double_licence")
    .add_language(1033).name("Test double licence").description("For tests").registrant();

device_class_registrant g_recorder = device_class_registrant("video_tape_recorder_device")
    .add_language(1033).name("Video tape recorder").description("A recorder of the tests").registrant()
    .companies().add("recorder_double_company").this_class_ref()
    .licences().add("recorder_double_licence").this_class_ref()
    .factory(&Create<CRecorderDouble>);
device_enumerator_class_registrant g_recorders = device_enumerator_class_registrant("video_tape_recorder_device")
    .add_language(1033).name("Video tape recorders").registrant()
    .flag(true)
    .factory(&Create<CRecorderEnumerator>);

}  // namespace

// How many recorders the enumerators made from now on list: 0 or 1.
QEV_EXTERN_C void recorder_double_set_devices(std::int32_t count) { g_devices = count == 0 ? 0 : 1; }
