#pragma once
// The hand-over of a stream from a device's thread to the block's Execute:
// the thread writes the back object and exchanges it with the middle one
// under the lock (Hand); Execute exchanges the middle one with the output
// under the same lock when it is new (Publish). No pixel or item is copied
// under the lock, and the output changes only inside Execute. A device whose
// streams come in one frame hands and publishes them under a lock of its
// own around these, so that its outputs show one frame together.
#include <cstdint>
#include <mutex>
#include <utility>

#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelServices.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/typed_access.h"

namespace Qev::rgbd_sensors {

template <class T>
struct HandOver {
    T* output = nullptr;
    counted<T> back;
    counted<T> middle;
    std::mutex lock;
    bool ready = false;

    // Whether the middle one it replaced had not been published (a frame
    // that Execute never took).
    bool Hand()
    {
        std::lock_guard held(lock);
        std::swap(back, middle);
        return std::exchange(ready, true);
    }
    bool IsReady()
    {
        std::lock_guard held(lock);
        return ready;
    }
    // Swaps in the newest object and stamps it; false when there was none.
    template <class Stamp>
    bool Publish(Stamp&& stamp)
    {
        std::lock_guard held(lock);
        if (!ready || !output || !middle)
            return false;
        output->Swap(middle.get());
        stamp(output);
        ready = false;
        return true;
    }
    void ClearReady()
    {
        std::lock_guard held(lock);
        ready = false;
    }
    void Forget()
    {
        std::lock_guard held(lock);
        output = nullptr;
        ready = false;
    }
};

// The output image and new back and middle images, all of that format.
inline void InitImageHandOver(HandOver<IImage>& stream, IKernelServices* services, IImage* output,
                              std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                              std::int32_t height)
{
    counted<IImageInitInfo> info = CreateDatatypeInitInfoAs<IImageInitInfo>(services, "base", "image");
    counted<IImage> back = CreateDatatypeAs<IImage>(services, "base", "image");
    counted<IImage> middle = CreateDatatypeAs<IImage>(services, "base", "image");
    if (!info || !back || !middle)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    output->Init(info.get());
    back->Init(info.get());
    middle->Init(info.get());
    std::lock_guard held(stream.lock);
    stream.output = output;
    stream.back = std::move(back);
    stream.middle = std::move(middle);
    stream.ready = false;
}

}  // namespace Qev::rgbd_sensors
