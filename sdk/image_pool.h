#pragma once
// Spare images of one kind for a block that moves frames between pins and
// pools by exchanging contents: taken and given back under a lock of its
// own, a take from an empty pool making a new one (while the lock is held).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IDatatype.h"
#include "qev/IImage.h"
#include "qev/IKernelServices.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_limits.h"
#include "sdk/color_models.h"

namespace Qev {

class CImagePool {
public:
    using Maker = std::function<counted<IDatatype>()>;

    // A maker of new datatypes of the class, each initialised with the init
    // info.
    static Maker Initialised(IKernelServices* services, const char* catalogID, const char* classID,
                             counted<IDatatypeInitInfo> initInfo)
    {
        return [services, catalogID, classID, initInfo = std::move(initInfo)] {
            counted<IDatatype> image(services->CreateDatatype(catalogID, classID));
            if (!image)
                throw CLogicExceptionImpl("No datatype %s::%s to make\n", catalogID, classID);
            image->Init(initInfo.get());
            return image;
        };
    }

    void SetMaker(Maker maker)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_maker = std::move(maker);
    }

    counted<IDatatype> Take()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_images.empty())
            return m_maker();
        counted<IDatatype> image = std::move(m_images.front());
        m_images.pop_front();
        return image;
    }

    // Back at the end; then, when the pool holds more than `keep`, the most
    // recently returned ones are let go until it holds that many.
    void Return(counted<IDatatype> image, std::size_t keep = SIZE_MAX)
    {
        std::deque<counted<IDatatype>> surplus;
        const std::lock_guard<std::mutex> lock(m_lock);
        m_images.push_back(std::move(image));
        while (m_images.size() > keep) {
            surplus.push_back(std::move(m_images.back()));
            m_images.pop_back();
        }
    }

    // Count new images, all different objects.
    void Fill(std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i) {
            counted<IDatatype> image;
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                image = m_maker();
            }
            Return(std::move(image));
        }
    }

    void Clear()
    {
        std::deque<counted<IDatatype>> images;
        const std::lock_guard<std::mutex> lock(m_lock);
        images.swap(m_images);
    }

    std::size_t Size() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_images.size();
    }

private:
    mutable std::mutex m_lock;
    Maker m_maker;
    std::deque<counted<IDatatype>> m_images;
};

// The bytes of a host image's pixels (its step times its height); 0 for a
// datatype that is no host image.
inline std::uint64_t HostImageBytes(IDatatype* datatype)
{
    auto* image = dynamic_cast<IImage*>(datatype);
    if (!image || image->GetStep() <= 0 || image->GetHeight() <= 0)
        return 0;
    return static_cast<std::uint64_t>(image->GetStep()) * static_cast<std::uint64_t>(image->GetHeight());
}

// The bytes of one image of the layout, its rows packed, or each row taking
// a multiple of `rowAlignment` bytes (a device's pitch); 0 for a layout of no
// size or an unknown model.
inline std::uint64_t LayoutImageBytes(const IBaseImageInitInfo& layout, std::uint64_t rowAlignment = 1)
{
    const std::int32_t width = layout.GetWidth();
    const std::int32_t height = layout.GetHeight();
    if (width <= 0 || height <= 0)
        return 0;
    std::uint64_t channels = 0;
    try {
        channels = static_cast<std::uint64_t>(GetColorModelChannels(layout.GetColorModel()));
    } catch (const std::exception&) {
        return 0;
    }
    const std::int32_t pixel = layout.GetPixelModel();
    const std::uint64_t sampleBytes = pixel == PIXEL_MODEL_32F ? 4 : pixel == PIXEL_MODEL_8U ? 1 : 2;
    const std::uint64_t alignment = std::max<std::uint64_t>(rowAlignment, 1);
    const std::uint64_t row =
        (static_cast<std::uint64_t>(width) * channels * sampleBytes + alignment - 1) / alignment * alignment;
    return row * static_cast<std::uint64_t>(height);
}

// The stages of a pipeline of images of `bytes` each that a block keeps in
// flight (its "pipeline_length"): a logic exception naming the parameter
// when they are past the shared limits, in number or in bytes (a stored
// value of a patch file of before the bound, or a large frame).
inline void CheckPipelineStageBytes(const char* parameter, std::int64_t stages, std::uint64_t bytes)
{
    if (stages > limits::kMaxPipelineStages)
        throw CLogicExceptionImpl("%s.\n", limits::PastLimitText("The parameter \"" + std::string(parameter) + "\"",
                                                                 stages, limits::kMaxPipelineStages)
                                               .c_str());
    if (stages > 0 && !limits::FitsBuffer(static_cast<std::uint64_t>(stages), bytes))
        throw CLogicExceptionImpl("The parameter \"%s\" is %lld: %lld images of %llu bytes are past the limit of "
                                  "%llu bytes.\n",
                                  parameter, static_cast<long long>(stages), static_cast<long long>(stages),
                                  static_cast<unsigned long long>(bytes),
                                  static_cast<unsigned long long>(limits::kMaxBufferBytes));
}

// The same for images like `sample` (a host image; none of another kind).
inline void CheckPipelineStages(const char* parameter, std::int64_t stages, IDatatype* sample)
{
    CheckPipelineStageBytes(parameter, stages, HostImageBytes(sample));
}

// One image of the layout past the shared limit of a buffer, its rows taking
// multiples of `rowAlignment` bytes: a logic exception that gives its size
// and the limit.
inline void CheckImageBytes(const IBaseImageInitInfo& layout, std::uint64_t rowAlignment = 1)
{
    const std::uint64_t bytes = LayoutImageBytes(layout, rowAlignment);
    if (limits::FitsBuffer(1, bytes))
        return;
    if (rowAlignment <= 1)
        throw CLogicExceptionImpl("The image of %d x %d pixels takes %llu bytes, past the limit of %llu bytes.\n",
                                  layout.GetWidth(), layout.GetHeight(), static_cast<unsigned long long>(bytes),
                                  static_cast<unsigned long long>(limits::kMaxBufferBytes));
    throw CLogicExceptionImpl("The image of %d x %d pixels takes %llu bytes with its rows pitched to multiples of %llu "
                              "bytes, past the limit of %llu bytes.\n",
                              layout.GetWidth(), layout.GetHeight(), static_cast<unsigned long long>(bytes),
                              static_cast<unsigned long long>(rowAlignment),
                              static_cast<unsigned long long>(limits::kMaxBufferBytes));
}

}  // namespace Qev
