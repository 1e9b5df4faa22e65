#pragma once
// The messages of the patch link: each one a length word n (unsigned 32-bit,
// little-endian, as it lies in memory) and n bytes, the form of a
// serialization block. The reader takes n as 64-bit arithmetic and refuses a
// length above its cap before it allocates anything.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "catalogs/system/network/sockets/socket_io.h"
#include "qev/ISerialize.h"

namespace Qev::system::patch_link {

// The largest message a reader takes unless a larger serialized size is
// expected (16 MiB).
inline constexpr std::uint64_t kMessageSizeCap = 16u << 20;

struct BlockFree {
    void operator()(SERIALIZATION_BUFFER* block) const { std::free(block); }
};
using SerializedBlock = std::unique_ptr<SERIALIZATION_BUFFER, BlockFree>;

// A new block of that many zeroed bytes; empty when it cannot be allocated.
SerializedBlock NewBlock(std::uint64_t size);
// A block holding the bytes of the text (the string datatype's serialized form).
SerializedBlock TextBlock(const std::string& text);

// What a failed read met: the transport's failure, or a length refused.
struct ReadFailure {
    sockets::IoResult io;
    std::uint64_t refusedLength = 0;  // non-zero: the length was above the cap
    // The peer ended the stream between two messages (or stopping ended the
    // wait for the next one): no message was torn.
    bool AtBoundary() const
    {
        return inLengthWord && io.done == 0 &&
               (io.status == sockets::IoStatus::Closed || io.status == sockets::IoStatus::Aborted);
    }
    bool inLengthWord = false;  // the length word itself failed
    std::string Describe() const;
};

// Reads `size` bytes into `data`.
using ByteSource = std::function<sockets::IoResult(void* data, std::size_t size)>;

// One message as a new block, or empty with the failure told.
SerializedBlock ReadMessage(const ByteSource& read, std::uint64_t cap, ReadFailure& failure);

// One message gathered from a socket that does not block, as its bytes come:
// each Feed takes what the socket holds now. The length is refused above the
// cap before anything of the message is kept.
class MessageAssembler {
public:
    enum class State { kIncomplete, kComplete, kClosed, kFailed, kRefused };

    explicit MessageAssembler(std::uint64_t cap) : m_cap(cap) {}

    State Feed(int socket);
    // The message once complete (taken away).
    SerializedBlock Take() { return std::move(m_block); }
    std::uint64_t RefusedLength() const { return m_length; }
    int Error() const { return m_error; }
    // Whether a byte of the message arrived.
    bool Started() const { return m_have > 0; }

private:
    const std::uint64_t m_cap;
    std::uint8_t m_word[4] = {};
    std::size_t m_have = 0;  // bytes of the word and then of the payload
    std::uint64_t m_length = 0;
    SerializedBlock m_block;
    int m_error = 0;
};

}  // namespace Qev::system::patch_link
