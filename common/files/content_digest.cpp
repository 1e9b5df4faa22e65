#include "common/files/content_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/files/file_descriptor.h"

namespace tqc {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
constexpr std::size_t kStripe = 32;
constexpr std::size_t kReadBytes = std::size_t{1} << 20;  // a multiple of the stripe

constexpr std::uint64_t Rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t Word(const unsigned char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) { return Rotate(lane + word * kPrime2, 31) * kPrime1; }

// The digest over the bytes in pieces: whole stripes as they come, the rest at the end.
class Digest {
public:
    void Stripes(const unsigned char* at, std::size_t count)
    {
        for (std::size_t i = 0; i + kStripe <= count; i += kStripe)
            for (int lane = 0; lane < 4; ++lane)
                m_lanes[lane] = Round(m_lanes[lane], Word(at + i + 8 * static_cast<std::size_t>(lane)));
        m_length += count / kStripe * kStripe;
    }
    std::string End(const unsigned char* tail, std::size_t count)
    {
        Stripes(tail, count);
        const std::size_t done = count / kStripe * kStripe;
        tail += done;
        count -= done;
        m_length += count;
        std::uint64_t hash = Rotate(m_lanes[0], 1) + Rotate(m_lanes[1], 7) + Rotate(m_lanes[2], 12) +
                             Rotate(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes)
            hash = (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
        hash += m_length;
        for (; count >= 8; tail += 8, count -= 8)
            hash = Rotate(hash ^ Round(0, Word(tail)), 27) * kPrime1 + kPrime4;
        for (; count > 0; ++tail, --count)
            hash = Rotate(hash ^ (*tail * kPrime5), 11) * kPrime1;
        hash = (hash ^ (hash >> 33)) * kPrime2;
        hash = (hash ^ (hash >> 29)) * kPrime3;
        hash ^= hash >> 32;
        char text[48];
        std::snprintf(text, sizeof text, "%llu:%016llx", static_cast<unsigned long long>(m_length),
                      static_cast<unsigned long long>(hash));
        return text;
    }

private:
    std::uint64_t m_lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::uint64_t m_length = 0;
};

}  // namespace

std::string ContentDigest(const void* bytes, std::size_t count)
{
    Digest digest;
    return digest.End(static_cast<const unsigned char*>(bytes), count);
}

std::string FileContentDigest(const std::string& path)
{
    const detail::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    std::vector<unsigned char> buffer(kReadBytes);
    Digest digest;
    std::size_t held = 0;  // bytes in the buffer, fewer than a whole read's
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer.data() + held, buffer.size() - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            return digest.End(buffer.data(), held);
        held += static_cast<std::size_t>(got);
        if (held == buffer.size()) {
            digest.Stripes(buffer.data(), held);
            held = 0;
        }
    }
}

}  // namespace tqc
