#pragma once
// Owners of raw memory: scratch buffers, file images and byte streams.
//
// CTQLocalMem   one block of the C heap (malloc/free) with its length.
// CTQDynamicMem a growable byte stream over such a block, with a read/write
//               position; the capacity grows in whole growth steps.
// CTQGlobalMem  the owner of a movable global memory handle (global_memory.h).
//
// Each block has exactly one owner. Attach takes over memory that the caller
// got from malloc; Detach hands it back, and the caller frees it with free.
// Objects are not copyable (a copy would be a second owner); CTQDynamicMem can
// be assigned, which copies the bytes.
//
// Failures throw the common-library exceptions: CTQMemoryException for
// allocations and for reads past the valid bytes, CTQIndexException for
// positions past the length, CTQWin32Exception for global-memory failures.
// No locks: an object belongs to one thread at a time.
#include <cstdint>

#include "common/files/global_memory.h"

class CTQString;

// A data pointer and a size: the shape of a CTQLocalMem's two members.
struct TQMemBlock {
    void* data;
    std::int32_t size;
};

class CTQLocalMem {
 public:
    CTQLocalMem() noexcept = default;
    explicit CTQLocalMem(std::int32_t size, const void* source = nullptr);
    explicit CTQLocalMem(const TQMemBlock& block);
    CTQLocalMem(const CTQLocalMem&) = delete;
    CTQLocalMem& operator=(const CTQLocalMem&) = delete;
    virtual ~CTQLocalMem();

    // Frees the block, then allocates `size` bytes, copied from `source` when given.
    virtual void Allocate(std::int32_t size, const void* source = nullptr);
    virtual void Free() noexcept;
    // Frees the block and takes ownership of `data` (from malloc) of `size` bytes;
    // returns the size. Attaching the block already held only changes the length.
    virtual std::int32_t Attach(void* data, std::int32_t size) noexcept;
    virtual std::int32_t AttachBlock(const TQMemBlock& block) noexcept;
    // Gives the block up without freeing it.
    virtual void* Detach() noexcept;

    void CopyTo(void* destination) const noexcept;

    void* GetData() const noexcept { return m_data; }
    std::int32_t GetSize() const noexcept { return m_length; }
    TQMemBlock GetBlock() const noexcept { return {m_data, m_length}; }

 protected:
    // Resizes the block to `capacity` bytes, keeping the first bytes (realloc);
    // the length is cut to the new size when it was larger.
    void Reallocate(std::uint32_t capacity);

    void* m_data = nullptr;
    std::int32_t m_length = 0;
};

class CTQDynamicMem : public CTQLocalMem {
 public:
    explicit CTQDynamicMem(std::uint32_t growthStep = 0) noexcept;
    CTQDynamicMem(std::int32_t size, const void* source, std::uint32_t growthStep = 0);
    explicit CTQDynamicMem(const TQMemBlock& block, std::uint32_t growthStep = 0);
    CTQDynamicMem(const CTQDynamicMem&) = delete;
    ~CTQDynamicMem() override = default;

    // Frees the own block and becomes a copy of `other`: its growth step, its
    // valid bytes (written as by Write) and its position.
    CTQDynamicMem& operator=(const CTQDynamicMem& other);

    void Allocate(std::int32_t size, const void* source = nullptr) override;
    void Free() noexcept override;
    std::int32_t Attach(void* data, std::int32_t size) noexcept override;
    std::int32_t AttachBlock(const TQMemBlock& block) noexcept override;
    void* Detach() noexcept override;

    // 0 means the larger of 32 and a tenth of the present capacity.
    void SetGrowthStep(std::uint32_t step) noexcept;
    std::uint32_t GetGrowthStep() const noexcept { return m_growthStep; }

    std::uint32_t GetPosition() const noexcept { return m_position; }
    std::int32_t GetLength() const noexcept { return m_length; }
    std::uint32_t GetCapacity() const noexcept { return m_capacity; }
    bool IsAtStart() const noexcept { return m_position == 0; }
    bool IsAtEnd() const noexcept { return m_position == static_cast<std::uint32_t>(m_length); }
    void Rewind() noexcept { m_position = 0; }
    void SeekToEnd() noexcept { m_position = static_cast<std::uint32_t>(m_length); }
    // A position above the length throws CTQIndexException (range 0 to length).
    void SetPosition(std::uint32_t position);
    void* GetCurrentPointer() const noexcept { return static_cast<char*>(m_data) + m_position; }

    // Writes n bytes at the position, growing the capacity when needed.
    void Write(const void* source, std::uint32_t n);
    // Reads n bytes; fewer than n remaining throws CTQMemoryException (position + n).
    void Read(void* destination, std::uint32_t n);
    // Reads what remains, at most n bytes; returns the count.
    std::uint32_t ReadSome(void* destination, std::uint32_t n) noexcept;

    // A 4-byte length (machine byte order), then the characters without terminator.
    void WriteString(const char* text);
    // Reads a text written by WriteString; it ends at its first NUL. A length
    // larger than what remains throws CTQMemoryException before anything is allocated.
    void ReadString(CTQString& text);

 private:
    std::uint32_t m_position = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_growthStep = 0;
};

class CTQGlobalMem {
 public:
    CTQGlobalMem() noexcept = default;
    CTQGlobalMem(UINT flags, SIZE_T size);
    CTQGlobalMem(const CTQGlobalMem&) = delete;
    CTQGlobalMem& operator=(const CTQGlobalMem&) = delete;
    // Frees the held handle; a failure there is not reported.
    ~CTQGlobalMem();

    void Allocate(UINT flags, SIZE_T size);
    void Free();
    // Frees the held handle and holds `handle`; null throws CTQMemoryException.
    void Attach(HGLOBAL handle);
    HGLOBAL Detach() noexcept;
    HGLOBAL GetHandle() const noexcept { return m_handle; }

    void* Lock();
    // The locks that remain.
    BOOL Unlock();
    SIZE_T GetSize() const;

 private:
    HGLOBAL m_handle = nullptr;
};
