#pragma once
// The IDS camera device ("ids_grabber") and its enumerator, over the camera
// library layer of ueye_calls.h.
//
// The enumerator lists the connected cameras when it is made: id = the
// camera's id number in decimal, name = its model name.
//
// The device stands for the camera whose decimal id is its device id. A
// consumer attaches with AddCallback, which opens the camera (false: no
// camera count, no camera, no camera of that id, or a failed initialisation);
// StartCapture allocates the camera memory and starts live capture and the
// capture loop on the device's worker thread. Each step of the loop waits at
// most 1000 ms for a frame, copies the area of interest into the back image
// at the same place (the image's region of interest set to it, whatever
// region the image came back with), mirrors it in place when asked, exchanges back and front image under the
// device lock and tells every consumer; GetLatestFrame exchanges the
// consumer's image with the front image under the same lock, so a frame not
// fetched is replaced by the next one and no pixel is copied twice.
//
// Closing runs on the worker, between two steps, so no step ever sees images
// or camera memory being released; the consumer set is changed only while no
// step is telling its consumers, so once RemoveCallback has returned that
// consumer is not called again.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogs/ids/ueye_calls.h"
#include "common/threads/worker_thread.h"
#include "kernel/objects/object_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IDevice.h"
#include "qev/IImage.h"
#include "sdk/catalog_device.h"

namespace Qev {

inline constexpr const char* kIDSDeviceClass = "ids_grabber";
inline constexpr std::int32_t kIDSFrameWaitMs = 1000;

class IIDSDeviceCallback {
public:
    virtual void OnNewFrame() = 0;

protected:
    ~IIDSDeviceCallback() = default;
};

class IIDSDevice : public IDevice {
public:
    virtual bool AddCallback(IIDSDeviceCallback* callback) = 0;
    virtual void RemoveCallback(IIDSDeviceCallback* callback) = 0;
    virtual void StartCapture(bool horizontalMirror, bool verticalMirror, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height, std::int32_t formatWidth) = 0;
    virtual void GetLatestFrame(IImage* image) = 0;
    virtual std::int32_t GetCameraHandle() = 0;
    virtual void* GetImageMemory() = 0;
    virtual double SetFrameRate(double framesPerSecond) = 0;
    virtual double SetPixelClock(std::int32_t clock) = 0;
    virtual void GetPixelClockRange(int* minimum, int* maximum) = 0;
    // 24-byte header (entry size 192, entry count) and the entries; the
    // caller frees it with free().
    virtual void* GetImageFormatList() = 0;
    virtual double SetExposureTime(double milliseconds) = 0;
    virtual void SetImageFormat(std::int32_t formatID, std::int32_t width, std::int32_t height) = 0;
    virtual void SetAreaOfInterest(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void Reserved(std::int32_t, std::int32_t, std::int32_t, std::int32_t) = 0;
    virtual void SetMirror(bool horizontal, bool vertical) = 0;

protected:
    ~IIDSDevice() = default;
};

class CIDSDeviceEnumerator final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CIDSDeviceEnumerator(const OBJECT_CREATIONCTX* context);

    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_ids.size()); }
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    std::vector<std::string> m_ids, m_names;
};

class CIDSDevice final : public CDeviceImpl<IIDSDevice> {
public:
    explicit CIDSDevice(const OBJECT_CREATIONCTX* context);
    ~CIDSDevice() override;

    bool AddCallback(IIDSDeviceCallback* callback) override;
    void RemoveCallback(IIDSDeviceCallback* callback) override;
    void StartCapture(bool horizontalMirror, bool verticalMirror, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::int32_t formatWidth) override;
    void GetLatestFrame(IImage* image) override;
    std::int32_t GetCameraHandle() override;
    void* GetImageMemory() override;
    double SetFrameRate(double framesPerSecond) override;
    double SetPixelClock(std::int32_t clock) override;
    void GetPixelClockRange(int* minimum, int* maximum) override;
    void* GetImageFormatList() override;
    double SetExposureTime(double milliseconds) override;
    void SetImageFormat(std::int32_t formatID, std::int32_t width, std::int32_t height) override;
    void SetAreaOfInterest(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void Reserved(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void SetMirror(bool horizontal, bool vertical) override;

    // One camera grabs in one image format: the first attached consumer's
    // stands until it leaves. True when the consumer may grab in that
    // format (the one in use, or none is); false, with the format in use,
    // when another consumer grabs in another one.
    bool ClaimFormat(IIDSDeviceCallback* consumer, std::int32_t formatID, std::int32_t* formatInUse);

    // What Open chose (tests read them).
    std::int32_t GetColourMode() const { return m_colourMode; }
    std::int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    std::int32_t GetMaxWidth() const { return m_maxWidth; }
    std::int32_t GetMaxHeight() const { return m_maxHeight; }

private:
    bool Open();
    void Close();
    void Start(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t formatWidth);
    void CaptureStep();
    void CopyFrame();
    void ReadMaximumSize();
    void ChooseColourMode();
    double CurrentFrameRate();

    std::shared_ptr<const ids::UEyeCalls> m_calls;
    std::atomic<ids::CameraHandle> m_handle{0};
    std::int32_t m_colourMode = 6, m_bitsPerPixel = 8;
    std::int32_t m_maxWidth = 0, m_maxHeight = 0;
    std::int32_t m_memoryID = 0;
    std::atomic<char*> m_memory{nullptr};
    unsigned char m_sensorInfo[ids::kSensorInfoSize] = {};
    std::atomic<bool> m_stop{false};
    bool m_looping = false;  // worker only: a capture step is queued
    std::recursive_mutex m_consumersLock;
    std::set<IIDSDeviceCallback*> m_consumers;
    std::map<IIDSDeviceCallback*, std::int32_t> m_formats;  // the format each consumer grabs in
    std::unique_ptr<ids::FrameEvent> m_frameEvent;
    counted<IImage> m_back, m_front;
    std::mutex m_lock;
    std::mutex m_settingsLock;  // mirror flags, area of interest, format size
    bool m_horizontalMirror = false, m_verticalMirror = false;
    std::int32_t m_aoiX = 0, m_aoiY = 0, m_aoiWidth = 0, m_aoiHeight = 0;
    std::int32_t m_formatWidth = 0, m_formatHeight = 0;
    tqc::worker_thread m_worker;
};

}  // namespace Qev
