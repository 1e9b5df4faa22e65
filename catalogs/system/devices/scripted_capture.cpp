#include "catalogs/system/devices/scripted_capture.h"

#include <mutex>
#include <string>

#include "catalogs/system/devices/scripted_devices.h"

namespace Qev::system {

namespace {

struct CapturedDevice {
    ICaptureSink* sink = nullptr;
    CaptureFormat format;
    int openings = 0;
    std::string refusal;
};

class CScriptedCapture final : public ICaptureBackend,
                               public CScriptedDevices<IScriptedCapture, CapturedDevice> {
public:
    std::unique_ptr<ICaptureStream> Open(std::int32_t index, const CaptureFormat& format, ICaptureSink* sink) override
    {
        std::lock_guard guard(m_lock);
        ++m_devices[index].openings;
        CapturedDevice& device = Opening(index);
        device.sink = sink;
        device.format = format;
        return std::make_unique<Stream>(*this, index);
    }
    int Openings(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_devices[index].openings;
    }
    // The layer's thread is the caller's: the stream is not closed while a
    // delivery runs (m_deliveryLock), as a real layer's closing waits for
    // its callback.
    bool Deliver(std::int32_t index, const void* data, std::size_t bytes) override
    {
        std::lock_guard delivery(m_deliveryLock);
        ICaptureSink* sink = SinkOf(index);
        if (!sink)
            return false;
        sink->OnCaptured(data, bytes);
        return true;
    }
    bool Stop(std::int32_t index, const char* reason) override
    {
        std::lock_guard delivery(m_deliveryLock);
        ICaptureSink* sink = SinkOf(index);
        if (!sink)
            return false;
        sink->OnCaptureStopped(reason ? reason : "");
        return true;
    }

private:
    class Stream final : public ICaptureStream {
    public:
        Stream(CScriptedCapture& layer, std::int32_t index) : m_layer(layer), m_index(index) {}
        ~Stream() override
        {
            std::lock_guard delivery(m_layer.m_deliveryLock);
            std::lock_guard guard(m_layer.m_lock);
            m_layer.m_devices[m_index].sink = nullptr;
        }

    private:
        CScriptedCapture& m_layer;
        std::int32_t m_index;
    };

    ICaptureSink* SinkOf(std::int32_t index)
    {
        std::lock_guard guard(m_lock);
        return m_devices[index].sink;
    }

    std::mutex m_deliveryLock;
};

}  // namespace

}  // namespace Qev::system

extern "C" __attribute__((visibility("default"))) Qev::system::IScriptedCapture* QevSystem_ScriptCapture()
{
    static const auto layer = [] {
        auto scripted = std::make_shared<Qev::system::CScriptedCapture>();
        Qev::system::SetCaptureBackend(scripted);
        return scripted;
    }();
    return layer.get();
}
