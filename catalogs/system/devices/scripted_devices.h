#pragma once
// What the scripted capture and playback layers share: their devices by
// index, each with the sink of its open stream, the format it was opened
// with and a refusal text, and the script's calls on them. Device is the
// layer's own record with at least `sink`, `format` and `refusal`.
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "catalogs/system/devices/pcm_capture.h"

namespace Qev::system {

template <class Script, class Device>
class CScriptedDevices : public Script {
public:
    void Refuse(std::int32_t index, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_devices[index].refusal = text ? text : "";
    }
    bool IsOpen(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_devices[index].sink != nullptr;
    }
    CaptureFormat Format(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_devices[index].format;
    }

protected:
    // Under m_lock: the device to open, or the refusal's or a second
    // opening's exception.
    Device& Opening(std::int32_t index)
    {
        Device& device = m_devices[index];
        if (!device.refusal.empty())
            throw std::runtime_error(device.refusal);
        if (device.sink)
            throw std::runtime_error("The device is already open");
        return device;
    }

    std::mutex m_lock;
    std::map<std::int32_t, Device> m_devices;
};

}  // namespace Qev::system
