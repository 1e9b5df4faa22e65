#pragma once
// The video capture device of catalog "system" ("WDMVideoinput_device") and
// its enumerator, over the V4L2 calls of v4l2_calls.h.
//
// The enumerator lists the capture-capable nodes when it is made, on a
// thread of its own: id = the node's stable link (/dev/v4l/by-id, else
// by-path), else the node; name = the card's name, made unique among those
// listed before it (N, N2, N3, ...).
//
// Open checks the request, then starts the manager thread and waits for its
// start-up (the abort time-out / 10000 ms): it finds the node of the device
// id in a fresh listing (by the same key the enumerator gives), opens it,
// sets the standard, input and frame rate, negotiates the format (the
// candidates of the colour model in order, then BGR24, then any format with
// a converter to the first candidate) and maps the streaming buffers. Run,
// Stop and Pause ask the thread to start or stop streaming; while streaming
// it takes each frame (DQBUF), copies it into the newest-frame image, stamps
// it with the buffer's time and asks the user block's activation. GetFrame
// hands that frame to the caller: swapped when it is already in the
// caller's format, else converted (and then kept for another GetFrame).
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system_directx/video/frame_converter.h"
#include "catalogs/system_directx/video/v4l2_calls.h"
#include "common/threads/threads.h"
#include "kernel/objects/object_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IDevice.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/catalog_device.h"

namespace Qev {

class QEV_EXPORT IWDMVideoInputDevice : public IDevice {
public:
    virtual void SetOutputDatatype(const char* catalogID, const char* classID) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual IImageInitInfo* GetOutputInitInfo() = 0;
    virtual void SetVideoStandard(std::int32_t standard) = 0;
    virtual std::int32_t GetVideoStandard() = 0;
    virtual void SetConnector(std::int32_t connector) = 0;
    virtual std::int32_t GetConnector() = 0;
    virtual void SetCrossbarRoute(std::int32_t input, std::int32_t output) = 0;
    virtual void SetFrameRate(double fps) = 0;
    virtual double GetFrameRate() = 0;
    virtual void SetSize(const std::int32_t* size) = 0;
    virtual const std::int32_t* GetSize() = 0;
    virtual void SetColorModel(std::int32_t model) = 0;
    virtual std::int32_t GetColorModel() = 0;
    virtual void SetVerticalMirror(bool mirror) = 0;
    virtual bool GetVerticalMirror() = 0;
    virtual void SetHorizontalMirror(bool mirror) = 0;
    virtual bool GetHorizontalMirror() = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void GetFrame(IImageConversion* output) = 0;
    virtual IImageConversion* AcquireFrame() = 0;
    virtual void ReleaseFrame(IImageConversion* image) = 0;
    virtual void SetActivationRequest(IBlockActivationRequest* request) = 0;
    virtual bool HasVideoQualityControl() = 0;
    virtual void SetGainAuto(bool automatic) = 0;
    virtual void SetGain(double value) = 0;
    virtual void SetBrightnessAuto(bool automatic) = 0;
    virtual void SetBrightness(double value) = 0;

protected:
    ~IWDMVideoInputDevice() = default;
};

namespace directx {

inline constexpr const char* kVideoDeviceClass = "WDMVideoinput_device";
inline constexpr const char* kVideoEnumerationThreadName = "WDMVideo::VideoDeviceEnumeratorThread";
inline constexpr std::uint32_t kStreamingBuffers = 4;
// How long the manager thread waits for a frame before it looks at its events.
inline constexpr int kFramePollMs = 20;

// One listed node: its id and unique name, and the node opened for it.
struct VideoSource {
    std::string id, name, node;
};
// The capture-capable nodes of the calls, named as the enumerator names them.
std::vector<VideoSource> ListVideoSources(const v4l2::V4L2Calls& calls);

// The fourccs tried for a colour model, in order (empty: none).
std::vector<std::uint32_t> CandidateFourccs(std::int32_t colorModel);

class CWDMVideoInputDeviceImpl;

class CDeviceMgrThread final : public CTQAbortableThread {
public:
    CDeviceMgrThread(CWDMVideoInputDeviceImpl& device, std::shared_ptr<const v4l2::V4L2Calls> calls);
    ~CDeviceMgrThread() override;

    void Signal(int event);  // 0 run, 1 stop, 2 pause
    void GetFrame(IImageConversion* output);
    bool HasQualityControl();
    void SetQualityAuto(std::uint32_t valueControl, std::uint32_t autoControl, bool automatic);
    void SetQualityValue(std::uint32_t valueControl, double value);

    // What the start-up chose (tests read them).
    const v4l2::PixelFormat& Negotiated() const { return m_negotiated; }
    bool Converting() const { return m_conversion; }
    bool HasConverter() const { return m_converter != nullptr; }

    // One captured buffer (Algorithms of the grabber callback); public for the tests.
    void Captured(const std::uint8_t* data, std::int64_t length, double seconds);

protected:
    bool InitInstance() override;
    void Run() override;
    void ExitInstance() override;

private:
    bool SetUp();
    bool Negotiate();
    bool TrySet(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height);
    bool MapBuffers();
    void Unmap();
    bool Stream(bool on);
    void TakeFrame();
    bool CopyFrame(const std::uint8_t* data, std::uint32_t used, const v4l2::PixelFormat& format);

    CWDMVideoInputDeviceImpl& m_device;
    std::shared_ptr<const v4l2::V4L2Calls> m_calls;
    std::recursive_mutex m_lock;  // the grabbed image and the new-frame flag
    counted<IImage> m_grabbed;
    int m_fd = -1;
    HANDLE m_events[3] = {nullptr, nullptr, nullptr};
    v4l2::PixelFormat m_negotiated;
    std::unique_ptr<v4l2::FrameConverter> m_converter;
    bool m_conversion = true;
    bool m_streaming = false;
    bool m_hasControls = false;
    struct Mapping {
        void* address;
        std::size_t length;
    };
    std::vector<Mapping> m_buffers;
    std::mutex m_controlLock;
};

class CWDMVideoInputDeviceImpl final : public CDeviceImpl<IWDMVideoInputDevice> {
public:
    explicit CWDMVideoInputDeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CWDMVideoInputDeviceImpl() override;

    void SetOutputDatatype(const char* catalogID, const char* classID) override;
    void Open() override;
    void Close() override;
    IImageInitInfo* GetOutputInitInfo() override { return m_initInfo.get(); }
    void SetVideoStandard(std::int32_t standard) override { m_standard = standard; }
    std::int32_t GetVideoStandard() override { return m_standard; }
    void SetConnector(std::int32_t connector) override { m_connector = connector; }
    std::int32_t GetConnector() override { return m_connector; }
    void SetCrossbarRoute(std::int32_t input, std::int32_t output) override
    {
        m_crossbarInput = input;
        m_crossbarOutput = output;
    }
    void SetFrameRate(double fps) override { m_fps = fps; }
    double GetFrameRate() override { return m_fps; }
    void SetSize(const std::int32_t* size) override;
    const std::int32_t* GetSize() override { return m_size; }
    void SetColorModel(std::int32_t model) override { m_colorModel = model; }
    std::int32_t GetColorModel() override { return m_colorModel; }
    void SetVerticalMirror(bool mirror) override { m_verticalMirror = mirror; }
    bool GetVerticalMirror() override { return m_verticalMirror; }
    void SetHorizontalMirror(bool mirror) override { m_horizontalMirror = mirror; }
    bool GetHorizontalMirror() override { return m_horizontalMirror; }
    void Run() override;
    void Stop() override;
    void Pause() override;
    void GetFrame(IImageConversion* output) override;
    IImageConversion* AcquireFrame() override;
    void ReleaseFrame(IImageConversion* image) override;
    void SetActivationRequest(IBlockActivationRequest* request) override { m_request = request; }
    bool HasVideoQualityControl() override;
    void SetGainAuto(bool automatic) override;
    void SetGain(double value) override;
    void SetBrightnessAuto(bool automatic) override;
    void SetBrightness(double value) override;

    // The manager thread while open (null otherwise).
    CDeviceMgrThread* ManagerThread() { return m_thread.get(); }

private:
    friend class CDeviceMgrThread;

    std::string m_catalogID, m_classID;
    std::list<counted<IDatatype>> m_spares;
    std::unique_ptr<CDeviceMgrThread> m_thread;
    std::int32_t m_size[2] = {0, 0};
    std::int32_t m_colorModel = COLOR_MODEL_RGB;
    counted<IImageInitInfo> m_initInfo;
    std::atomic<bool> m_verticalMirror{false}, m_horizontalMirror{false};
    double m_fps = 25.0;
    bool m_newFrame = false;  // guarded by the thread's lock
    std::int32_t m_standard = 0;
    std::int32_t m_connector = 0;
    std::int32_t m_crossbarInput = -1, m_crossbarOutput = -1;
    IBlockActivationRequest* m_request = nullptr;
    TIME m_abortTimeout;
};

class CWDMVideoInputDeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CWDMVideoInputDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context);

    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_ids.size()); }
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    std::vector<std::string> m_ids, m_names;
};

}  // namespace directx
}  // namespace Qev
