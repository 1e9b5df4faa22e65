#include "common/files/memory_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/base/exceptions.h"
#include "common/text/tq_string.h"

namespace {

constexpr std::uint32_t kMaxBlockSize = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
constexpr std::uint32_t kMinGrowthStep = 32;

}  // namespace

// ---- CTQLocalMem ---------------------------------------------------------------

CTQLocalMem::CTQLocalMem(std::int32_t size, const void* source)
{
    CTQLocalMem::Allocate(size, source);
}

CTQLocalMem::CTQLocalMem(const TQMemBlock& block)
{
    CTQLocalMem::Allocate(block.size, block.data);
}

CTQLocalMem::~CTQLocalMem()
{
    std::free(m_data);
}

void CTQLocalMem::Allocate(std::int32_t size, const void* source)
{
    CTQLocalMem::Free();
    if (size < 0)
        throw CTQMemoryException(static_cast<std::uint32_t>(size));
    void* data = std::malloc(size ? static_cast<std::size_t>(size) : 1);
    if (!data)
        throw CTQMemoryException(static_cast<std::uint32_t>(size));
    m_data = data;
    m_length = size;
    if (source && size)
        std::memcpy(m_data, source, static_cast<std::size_t>(size));
}

void CTQLocalMem::Free() noexcept
{
    if (m_data) {
        std::free(m_data);
        m_data = nullptr;
        m_length = 0;
    }
}

std::int32_t CTQLocalMem::Attach(void* data, std::int32_t size) noexcept
{
    if (data != m_data)
        CTQLocalMem::Free();
    m_data = data;
    m_length = size;
    return size;
}

std::int32_t CTQLocalMem::AttachBlock(const TQMemBlock& block) noexcept
{
    return Attach(block.data, block.size);
}

void* CTQLocalMem::Detach() noexcept
{
    void* data = m_data;
    m_data = nullptr;
    m_length = 0;
    return data;
}

void CTQLocalMem::CopyTo(void* destination) const noexcept
{
    if (m_length > 0)
        std::memcpy(destination, m_data, static_cast<std::size_t>(m_length));
}

void CTQLocalMem::Reallocate(std::uint32_t capacity)
{
    if (capacity > kMaxBlockSize)
        throw CTQMemoryException(capacity);
    void* data = std::realloc(m_data, capacity ? capacity : 1);
    if (!data)
        throw CTQMemoryException(capacity);
    m_data = data;
    m_length = std::min(m_length, static_cast<std::int32_t>(capacity));
}

// ---- CTQDynamicMem -------------------------------------------------------------

CTQDynamicMem::CTQDynamicMem(std::uint32_t growthStep) noexcept
{
    SetGrowthStep(growthStep);
}

CTQDynamicMem::CTQDynamicMem(std::int32_t size, const void* source, std::uint32_t growthStep)
{
    CTQDynamicMem::Allocate(size, source);
    SetGrowthStep(growthStep);
}

CTQDynamicMem::CTQDynamicMem(const TQMemBlock& block, std::uint32_t growthStep)
{
    CTQDynamicMem::Allocate(block.size, block.data);
    SetGrowthStep(growthStep);
}

CTQDynamicMem& CTQDynamicMem::operator=(const CTQDynamicMem& other)
{
    if (this == &other)
        return *this;
    Free();
    m_growthStep = other.m_growthStep;
    Write(other.m_data, static_cast<std::uint32_t>(other.m_length));
    SetPosition(other.m_position);
    return *this;
}

void CTQDynamicMem::Allocate(std::int32_t size, const void* source)
{
    m_position = 0;
    m_capacity = 0;
    CTQLocalMem::Allocate(size, source);
    m_capacity = static_cast<std::uint32_t>(size);
}

void CTQDynamicMem::Free() noexcept
{
    CTQLocalMem::Free();
    m_position = 0;
    m_capacity = 0;
}

std::int32_t CTQDynamicMem::Attach(void* data, std::int32_t size) noexcept
{
    CTQLocalMem::Attach(data, size);
    m_capacity = static_cast<std::uint32_t>(std::max(size, 0));
    m_position = 0;
    return size;
}

std::int32_t CTQDynamicMem::AttachBlock(const TQMemBlock& block) noexcept
{
    return CTQLocalMem::AttachBlock(block);  // runs CTQDynamicMem::Attach
}

void* CTQDynamicMem::Detach() noexcept
{
    m_position = 0;
    m_capacity = 0;
    return CTQLocalMem::Detach();
}

void CTQDynamicMem::SetGrowthStep(std::uint32_t step) noexcept
{
    m_growthStep = step ? step : std::max(kMinGrowthStep, m_capacity / 10);
}

void CTQDynamicMem::SetPosition(std::uint32_t position)
{
    if (position > static_cast<std::uint32_t>(m_length))
        throw CTQIndexException(static_cast<std::int32_t>(position), 0, m_length);
    m_position = position;
}

void CTQDynamicMem::Write(const void* source, std::uint32_t n)
{
    const std::uint64_t end = std::uint64_t{m_position} + n;
    if (end > m_capacity) {
        const std::uint64_t step = m_growthStep ? m_growthStep : kMinGrowthStep;
        const std::uint64_t capacity = m_capacity + step * ((end - m_capacity) / step + 1);
        if (capacity > kMaxBlockSize)
            throw CTQMemoryException(static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, UINT32_MAX)));
        Reallocate(static_cast<std::uint32_t>(capacity));
        m_capacity = static_cast<std::uint32_t>(capacity);
    }
    if (n)
        std::memcpy(static_cast<char*>(m_data) + m_position, source, n);
    m_position = static_cast<std::uint32_t>(end);
    m_length = std::max(m_length, static_cast<std::int32_t>(m_position));
}

void CTQDynamicMem::Read(void* destination, std::uint32_t n)
{
    const std::uint64_t end = std::uint64_t{m_position} + n;
    if (end > static_cast<std::uint64_t>(m_length))
        throw CTQMemoryException(static_cast<std::uint32_t>(std::min<std::uint64_t>(end, UINT32_MAX)));
    if (n)
        std::memcpy(destination, static_cast<const char*>(m_data) + m_position, n);
    m_position = static_cast<std::uint32_t>(end);
}

std::uint32_t CTQDynamicMem::ReadSome(void* destination, std::uint32_t n) noexcept
{
    const std::uint32_t count = std::min(n, static_cast<std::uint32_t>(m_length) - m_position);
    if (count)
        std::memcpy(destination, static_cast<const char*>(m_data) + m_position, count);
    m_position += count;
    return count;
}

void CTQDynamicMem::WriteString(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length > kMaxBlockSize)
        throw CTQMemoryException(UINT32_MAX);
    const auto n = static_cast<std::uint32_t>(length);
    Write(&n, sizeof n);
    Write(text, n);
}

void CTQDynamicMem::ReadString(CTQString& text)
{
    std::uint32_t n = 0;
    Read(&n, sizeof n);
    if (n == 0) {
        text = "";
        return;
    }
    // The length comes from the stream: check it against what remains before the
    // string's buffer is sized by it.
    const std::uint64_t end = std::uint64_t{m_position} + n;
    if (end > static_cast<std::uint64_t>(m_length))
        throw CTQMemoryException(static_cast<std::uint32_t>(std::min<std::uint64_t>(end, UINT32_MAX)));
    char* buffer = text.GetBuffer(static_cast<int>(n));
    Read(buffer, n);
    text.ReleaseBuffer();
}

// ---- CTQGlobalMem --------------------------------------------------------------

CTQGlobalMem::CTQGlobalMem(UINT flags, SIZE_T size)
{
    Allocate(flags, size);
}

CTQGlobalMem::~CTQGlobalMem()
{
    if (m_handle)
        GlobalFree(m_handle);
}

void CTQGlobalMem::Allocate(UINT flags, SIZE_T size)
{
    Free();
    m_handle = GlobalAlloc(flags, size);
    if (!m_handle)
        throw CTQMemoryException(static_cast<std::uint32_t>(std::min<SIZE_T>(size, UINT32_MAX)));
}

void CTQGlobalMem::Free()
{
    if (!m_handle)
        return;
    HGLOBAL handle = m_handle;
    m_handle = nullptr;
    if (GlobalFree(handle))
        throw CTQWin32Exception(GetLastError());
}

void CTQGlobalMem::Attach(HGLOBAL handle)
{
    Free();
    if (!handle)
        throw CTQMemoryException();
    m_handle = handle;
}

HGLOBAL CTQGlobalMem::Detach() noexcept
{
    HGLOBAL handle = m_handle;
    m_handle = nullptr;
    return handle;
}

void* CTQGlobalMem::Lock()
{
    void* data = GlobalLock(m_handle);
    if (!data)
        throw CTQWin32Exception(GetLastError());
    return data;
}

BOOL CTQGlobalMem::Unlock()
{
    const BOOL remaining = GlobalUnlock(m_handle);
    if (remaining == 0) {
        const DWORD error = GetLastError();
        if (error != NO_ERROR)
            throw CTQWin32Exception(error);
    }
    return remaining;
}

SIZE_T CTQGlobalMem::GetSize() const
{
    const SIZE_T size = GlobalSize(m_handle);
    if (size == 0)
        throw CTQWin32Exception(GetLastError());
    return size;
}
