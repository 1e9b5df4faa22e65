#pragma once
// The EPIX board device ("Epix_board_device") and its enumerator, over the
// frame grabber library layer of xclib_calls.h.
//
// The enumerator probes units 0 to 14 when it is made and lists those that
// answer: id = the unit number in decimal, name = the board model's name, the
// unit and ")". The units found are kept module-wide for the library open.
//
// The device stands for the unit whose decimal id is its device id. Open
// opens the library (shared and counted among the devices of the module: the
// first Open opens it and sets up every unit found, the last Close closes
// it), marks the unit in use and, on the device's worker "Epix Board", reads
// the frame geometry and makes the image. StartCapture starts continuous
// capture and queues the grab loop: every 5 ms it asks the capture status and,
// when it changed, reads the frame (or the region set) straight into the
// image, marks a new frame and asks the block for an activation. GetFrame
// exchanges that image with the block's under the device lock, so no pixel is
// copied and a frame not fetched is replaced by the next.
//
// An Open that fails after the library opened undoes what it did (the unit is
// free again and the library closes with its last user); StopCapture and
// Close of a device whose Open never completed touch neither the library nor
// another device's unit.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "catalogs/epix/xclib_calls.h"
#include "common/threads/worker_thread.h"
#include "kernel/objects/object_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IDevice.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/catalog_device.h"

namespace Qev {

inline constexpr const char* kEpixCatalogID = "epix";
inline constexpr const char* kEpixDeviceClass = "Epix_board_device";
inline constexpr std::int32_t kEpixPollMs = 5;

inline constexpr const char* kEpixDriverFailed = "Epix device driver could not start.";
inline constexpr const char* kEpixCameraFailed = "The camera connected to the board %d could not start.";
inline constexpr const char* kEpixInUse = "Epix device already in use.";
inline constexpr const char* kEpixInitFailed = "Epix device initialization FAILED";
inline constexpr const char* kEpixStartFailed = "Epix device start FAILED";

class IEpixBoardDevice : public IDevice {
public:
    virtual void StartCapture() = 0;
    virtual void StopCapture() = 0;
    virtual void Close() = 0;
    virtual void Open(IBlockActivationRequest* request, bool color) = 0;
    virtual std::int32_t* GetImageSize(std::int32_t* size) = 0;
    virtual IImageInitInfo* GetImageInitInfo() = 0;
    virtual bool GetFrame(IImage* destination) = 0;
    virtual void SetRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void ResetRegion() = 0;
    virtual bool IsColorBoard() = 0;
    virtual int SetContrastBrightness(double contrast, double brightness) = 0;
    virtual int SetHueSaturation(double hue, double uGain, double vGain) = 0;
    virtual int SetImageBrightBalance(double r0, double r1, double r2, double t0, double t1, double t2,
                                      double gamma) = 0;
    virtual int SetImageDarkBalance(double r0, double r1, double r2, double t0, double t1, double t2,
                                    double gamma) = 0;

protected:
    ~IEpixBoardDevice() = default;
};

namespace epix {

// The board model's display name for a model code, without the unit; a code
// outside the table gives "PIXCI imaging board (".
const char* ModelName(std::int32_t code);

// What the module's devices share (one instance per loaded module).
struct BoardState {
    std::uint32_t foundMask = 0;
    std::int32_t foundCount = 0;
    bool probed = false;  // an enumeration ran
    std::int32_t openCount = 0;
    std::set<std::uint32_t> failedUnits;
    std::set<std::uint32_t> inUse;
    std::string formatFile;  // the last path handed to the library open
};
BoardState& Boards();
// Forgets everything (tests start each case afresh).
void ResetBoards();

}  // namespace epix

class CEpixBoardDeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CEpixBoardDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context);

    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_ids.size()); }
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    std::vector<std::string> m_ids, m_names;
};

class CEpixBoardDeviceImpl final : public CDeviceImpl<IEpixBoardDevice> {
public:
    explicit CEpixBoardDeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CEpixBoardDeviceImpl() override;

    void StartCapture() override;
    void StopCapture() override;
    void Close() override;
    void Open(IBlockActivationRequest* request, bool color) override;
    std::int32_t* GetImageSize(std::int32_t* size) override;
    IImageInitInfo* GetImageInitInfo() override { return m_initInfo.get(); }
    bool GetFrame(IImage* destination) override;
    void SetRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void ResetRegion() override;
    bool IsColorBoard() override;
    int SetContrastBrightness(double contrast, double brightness) override;
    int SetHueSaturation(double hue, double uGain, double vGain) override;
    int SetImageBrightBalance(double r0, double r1, double r2, double t0, double t1, double t2,
                              double gamma) override;
    int SetImageDarkBalance(double r0, double r1, double r2, double t0, double t1, double t2,
                            double gamma) override;

    // The samples the last read asked for (tests read it).
    std::int32_t LastReadSamples() const { return m_lastSamples; }

private:
    std::int32_t Unit() const;
    bool InitialiseUnit();
    void GrabLoop();
    void ReadFrame(std::int32_t buffer);
    void ReleaseHeld();

    std::shared_ptr<const epix::XclibCalls> m_calls;
    std::recursive_mutex m_lock;
    std::mutex m_stopLock;
    std::condition_variable m_stopEvent;
    bool m_stopSignalled = false;
    std::uint32_t m_mask = 0;
    std::int32_t m_unit = 0;
    bool m_holdsLibrary = false;  // counted among the library's users
    bool m_holdsUnit = false;     // put the unit into the in-use set
    bool m_capturing = false;
    IBlockActivationRequest* m_request = nullptr;  // the block's, from Open to Close
    counted<IImageInitInfo> m_initInfo;
    counted<IImage> m_image;
    bool m_newFrame = false;
    std::int32_t m_region[4] = {0, 0, 0, 0};
    bool m_fullFrame = true;
    bool m_color = false;
    std::atomic<std::int32_t> m_lastSamples{0};
    tqc::worker_thread m_worker;
};

}  // namespace Qev
