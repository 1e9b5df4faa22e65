#pragma once
// Serialization defaults: a class implements the block form or the text form and
// gets the other one from these defaults. A class that implements the block form
// gets "0x" plus lower-case hexadecimal digits as its text; one that implements
// the text form gets a block of the text's characters. Copying and comparing are
// defined once, on the block form.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "common/text/text_conversions.h"
#include "common/threads/scope_guards.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ISerialize.h"

namespace Qev {

// A block of `size` zeroed bytes behind its count word; null when malloc fails.
SERIALIZATION_BUFFER* AllocSerializationBuffer(std::uint32_t size);
// The same with its bytes left as malloc gave them, for a writer that sets
// every one of them.
SERIALIZATION_BUFFER* AllocUnfilledSerializationBuffer(std::uint32_t size);

// One block kept for reuse: an object whose binary form is made and freed
// over and over (a copy, a comparison, a frame passed on) takes the block it
// was given back last rather than a new one. Safe from any thread; a block
// given back must come from malloc, as every serialization block does.
// Each thread first keeps one small block of its own (up to
// kThreadSpareBytes, freed when the thread ends), taken and given back
// without an atomic operation; the object's own spare takes the rest.
class CSpareSerializationBuffer {
public:
    CSpareSerializationBuffer() = default;
    CSpareSerializationBuffer(const CSpareSerializationBuffer&) = delete;
    CSpareSerializationBuffer& operator=(const CSpareSerializationBuffer&) = delete;
    ~CSpareSerializationBuffer();
    // A block of `size` bytes left as they were (the spare when it has the
    // room, else a new one); null when memory runs out.
    SERIALIZATION_BUFFER* TakeUnfilled(std::uint32_t size);
    // Keeps the block as the spare when none is kept, else frees it.
    void Give(SERIALIZATION_BUFFER* buffer);

private:
    std::atomic<SERIALIZATION_BUFFER*> m_spare{nullptr};
};
void FreeSerializationBuffer(SERIALIZATION_BUFFER** buffer);
SERIALIZATION_BUFFER* CloneSerializationBuffer(const SERIALIZATION_BUFFER* buffer);
void ReplaceSerializationBuffer(SERIALIZATION_BUFFER** target, const SERIALIZATION_BUFFER* source);

namespace detail {
// "0x" and two lower-case digits per byte; the empty block gives "".
char* BlockToHexText(const SERIALIZATION_BUFFER* buffer);
// The bytes of a hex text as a new block; null when the text does not decode.
SERIALIZATION_BUFFER* HexTextToBlock(const char* text);
// The characters of a block up to its first zero byte, as a new text.
char* BlockToText(const SERIALIZATION_BUFFER* buffer);
// A block holding the text's characters (no terminator).
SERIALIZATION_BUFFER* TextToBlock(const char* text);
}  // namespace detail

// The two guards stop the defaults from calling each other without end when a
// class implements neither form. Not reentrant per object.
template <class I>
class CSerializeImpl : public I {
public:
    CSerializeImpl() = default;

    SERIALIZATION_BUFFER* Serialize() override
    {
        if (m_blockGuard)
            return nullptr;
        std::unique_ptr<char, text_deleter> text(Guarded(m_blockGuard, [&] { return SerializeAsText(); }), {this});
        if (!text || *text == '\0')
            return nullptr;
        return detail::TextToBlock(text.get());
    }

    void FreeSerializeBuffer(SERIALIZATION_BUFFER* buffer) override { FreeSerializationBuffer(&buffer); }

    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        if (!buffer || buffer->size == 0)
            return true;
        if (m_blockGuard)
            return false;
        std::unique_ptr<char, decltype(&std::free)> text(detail::BlockToText(buffer), &std::free);
        return Guarded(m_blockGuard, [&] { return UnserializeFromText(text.get()); });
    }

    char* SerializeAsText() override
    {
        if (m_textGuard)
            return nullptr;
        std::unique_ptr<SERIALIZATION_BUFFER, buffer_deleter> buffer(Guarded(m_textGuard, [&] { return Serialize(); }),
                                                                     {this});
        return buffer ? detail::BlockToHexText(buffer.get()) : nullptr;
    }

    void FreeSerializeText(char* text) override { std::free(text); }

    bool UnserializeFromText(const char* text) override
    {
        if (!text || *text == '\0')
            return true;
        if (m_textGuard)
            return false;
        std::unique_ptr<SERIALIZATION_BUFFER, decltype(&std::free)> buffer(detail::HexTextToBlock(text), &std::free);
        if (!buffer)
            return false;
        return Guarded(m_textGuard, [&] { return Unserialize(buffer.get()); });
    }

    void CopyFrom(ISerialize* other) override
    {
        if (!other)
            throw CLogicExceptionImpl("Null pointer to serializable object.\n");
        SERIALIZATION_BUFFER* buffer = other->Serialize();
        bool ok = false;
        try {
            ok = Unserialize(buffer);
        } catch (...) {
            other->FreeSerializeBuffer(buffer);
            throw;
        }
        other->FreeSerializeBuffer(buffer);
        if (!ok)
            throw CLogicExceptionImpl("Unserialize failed.\n");
    }

    bool IsEqual(ISerialize* other) override
    {
        if (!other)
            return false;
        SERIALIZATION_BUFFER* mine = Serialize();
        SERIALIZATION_BUFFER* theirs = other->Serialize();
        const bool equal =
            (!mine && !theirs) ||
            (mine && theirs && mine->size == theirs->size &&
             std::memcmp(SerializationBufferData(mine), SerializationBufferData(theirs), mine->size) == 0);
        other->FreeSerializeBuffer(theirs);
        FreeSerializeBuffer(mine);
        return equal;
    }

private:
    // What an object handed out goes back through the same object.
    struct text_deleter {
        CSerializeImpl* owner;
        void operator()(char* text) const { owner->FreeSerializeText(text); }
    };
    struct buffer_deleter {
        CSerializeImpl* owner;
        void operator()(SERIALIZATION_BUFFER* buffer) const { owner->FreeSerializeBuffer(buffer); }
    };

    // Runs f with the guard set; the guard is restored however f ends.
    template <class F>
    static auto Guarded(bool& guard, F&& f)
    {
        tqc::scoped_state_saver saver(guard, true);
        return f();
    }

    bool m_blockGuard = false;
    bool m_textGuard = false;
};

}  // namespace Qev
