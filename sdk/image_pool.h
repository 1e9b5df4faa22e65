#pragma once
// Spare images of one kind for a block that moves frames between pins and
// pools by exchanging contents: taken and given back under a lock of its
// own, a take from an empty pool making a new one (while the lock is held).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"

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

}  // namespace Qev
