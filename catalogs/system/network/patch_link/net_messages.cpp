#include "catalogs/system/network/patch_link/net_messages.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace Qev::system::patch_link {

SerializedBlock NewBlock(std::uint64_t size)
{
    if (size > UINT32_MAX)
        return {};
    auto* block = static_cast<SERIALIZATION_BUFFER*>(std::calloc(1, sizeof(SERIALIZATION_BUFFER) + size));
    if (block)
        block->size = static_cast<std::uint32_t>(size);
    return SerializedBlock(block);
}

SerializedBlock TextBlock(const std::string& text)
{
    SerializedBlock block = NewBlock(text.size());
    if (block && !text.empty())
        std::memcpy(SerializationBufferData(block.get()), text.data(), text.size());
    return block;
}

std::string ReadFailure::Describe() const
{
    if (refusedLength != 0)
        return "message of " + std::to_string(refusedLength) + " bytes refused";
    return sockets::DescribeFailure(io);
}

SerializedBlock ReadMessage(const ByteSource& read, std::uint64_t cap, ReadFailure& failure)
{
    failure = {};
    std::uint32_t word = 0;
    failure.io = read(&word, sizeof word);
    if (!failure.io) {
        failure.inLengthWord = true;
        return {};
    }
    const std::uint64_t length = word;
    if (length > cap) {
        failure.refusedLength = length;
        return {};
    }
    SerializedBlock block = NewBlock(length);
    if (!block) {
        failure.io = {sockets::IoStatus::Failed, ENOMEM};
        return {};
    }
    if (length > 0) {
        failure.io = read(SerializationBufferData(block.get()), static_cast<std::size_t>(length));
        if (!failure.io)
            return {};
    }
    return block;
}

MessageAssembler::State MessageAssembler::Feed(int socket)
{
    for (;;) {
        std::uint8_t* into = nullptr;
        std::size_t wanted = 0;
        if (m_have < sizeof m_word) {
            into = m_word + m_have;
            wanted = sizeof m_word - m_have;
        } else {
            if (!m_block) {
                m_length = std::uint64_t{m_word[0]} | std::uint64_t{m_word[1]} << 8 | std::uint64_t{m_word[2]} << 16 |
                           std::uint64_t{m_word[3]} << 24;
                if (m_length > m_cap)
                    return State::kRefused;
                m_block = NewBlock(m_length);
                if (!m_block) {
                    m_error = ENOMEM;
                    return State::kFailed;
                }
            }
            const std::size_t done = m_have - sizeof m_word;
            if (done == m_length)
                return State::kComplete;
            into = SerializationBufferData(m_block.get()) + done;
            wanted = static_cast<std::size_t>(m_length) - done;
        }
        const ssize_t got = ::recv(socket, into, wanted, MSG_DONTWAIT);
        if (got > 0) {
            m_have += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0)
            return State::kClosed;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return State::kIncomplete;
        m_error = errno;
        return State::kFailed;
    }
}

}  // namespace Qev::system::patch_link
