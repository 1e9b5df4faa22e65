#pragma once
// The interfaces of the CUDA image's init info ("gpgpu", "cuda_image"): the
// image fields of every image init info, and the CUDA device (processor) the
// image is to live on.
#include <cstdint>

#include "qev/BaseValueTypes.h"
#include "qev/IBlock.h"
#include "qev/IBlockOperations.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

// The index of the processor of the CUDA computing device that holds an
// image initialised from this init info. A mix-in: objects are released
// through their main interface.
class QEV_EXPORT ICUDAProperties {
public:
    virtual void SetDeviceIndex(std::int32_t index) = 0;
    virtual std::int32_t GetDeviceIndex() const = 0;

protected:
    ~ICUDAProperties() = default;
};

// The CUDA image init info. Beside the image fields, the pair of the base
// (SetPair, GetPairFirst, GetPairSecond) is the address of existing device
// memory the image is to use instead of allocating its own (0: allocate) and
// that memory's row pitch in bytes. A device address of this 64-bit build
// does not fit the pair's 32-bit integer: SetExternalMemory gives it whole
// (GetPairFirst then answers its low 32 bits), and the image reads it with
// GetExternalMemory.
class QEV_EXPORT ICUDAImageInitInfo : public IBaseImageInitInfo {
public:
    virtual void SetExternalMemory(void* address, std::int32_t pitch) = 0;
    virtual void* GetExternalMemory() const = 0;

protected:
    ~ICUDAImageInitInfo() = default;
};

// The CUDA image's display in a block's window. InitDisplay (waits) readies
// the image for that block's window; Display draws the source rectangle
// (texels) of the image's region into the destination rectangle (window
// pixels) of the canvas the window's drawing hook hands over, in a frame of
// (d.width + 2 d.x) x (d.height + 2 d.y) pixels whose margins are black; it
// waits, since the canvas lives only as long as the hook. DoneDisplay (waits)
// ends the block's display. A block without InitDisplay, or after
// DoneDisplay, has nothing drawn. A mix-in: objects are released through
// their main interface.
class QEV_EXPORT ICUDAImage {
public:
    virtual void InitDisplay(const IBlock* block, HWND window) = 0;
    virtual void Display(const IBlock* block, BlockCanvas* canvas, ROI_2D_INT source, ROI_2D_INT destination,
                         EOrientation orientation) = 0;
    virtual void DoneDisplay(const IBlock* block) = 0;

protected:
    ~ICUDAImage() = default;
};

}  // namespace Qev
