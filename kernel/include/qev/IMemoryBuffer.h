#pragma once
// A datatype face that shows the value's memory: its size, its bytes, and
// copies from and to a caller's buffer laid out in rows. A secondary base of
// the datatype; its Destroy is the object's. The order of the operations is
// fixed, since modules call them by position.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

class QEV_EXPORT IMemoryBuffer {
public:
    virtual void Destroy() = 0;
    // Changes the size, for values whose size is free.
    virtual void SetSize(std::uint32_t size) = 0;
    // Sets every byte of the memory to the byte.
    virtual void Fill(std::uint8_t byte) = 0;
    // Copies from (to) a buffer whose rows lie `step` bytes apart.
    virtual void CopyFromBuffer(const void* buffer, std::uint32_t step) = 0;
    virtual void CopyToBuffer(void* buffer, std::uint32_t step) = 0;
    virtual std::uint32_t GetSize() const = 0;
    virtual void* GetBuffer() = 0;
    virtual const void* GetBuffer() const = 0;

protected:
    ~IMemoryBuffer() = default;
};

}  // namespace Qev
