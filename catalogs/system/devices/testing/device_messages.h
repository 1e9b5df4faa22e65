#pragma once
// The messages that a device (or a block) posts through the kernel's event
// dispatcher while this lives, as "<level>: <text>"; the device's own threads
// may post.
#include <mutex>
#include <string>
#include <vector>

#include "qev/IDevice.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system::testing {

class DeviceMessages final : public IKernelEventDispatcher::IMessageCallback {
public:
    explicit DeviceMessages(const IObject* source) : m_device(source)
    {
        Qev::testing::Dispatcher().RegisterMessageCallback(m_device, this);
    }
    ~DeviceMessages() { Qev::testing::Dispatcher().UnregisterMessageCallback(m_device, this); }
    DeviceMessages(const DeviceMessages&) = delete;
    DeviceMessages& operator=(const DeviceMessages&) = delete;
    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_texts.push_back(std::to_string(static_cast<int>(level)) + ": " + text);
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard guard(m_lock);
        return m_texts;
    }

private:
    const IObject* m_device;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

}  // namespace Qev::system::testing
