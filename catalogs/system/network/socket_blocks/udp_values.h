#pragma once
// The values that UdpClient sends and UdpServer receives, by the blocks'
// "Type" code, and how datagrams carry them:
//   String  the characters and a NUL; several strings may follow each other
//           in one datagram, and one string may be split over datagrams
//   Integer 4 bytes each, little-endian two's complement
//   Double  8 bytes each, little-endian IEEE 754
//   Byte    one byte each
// A datagram of more than 1024 bytes is dropped whole by the server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::system::udp {

enum TypeCode : std::int32_t { kString = 0, kInteger = 1, kDouble = 2, kByte = 3 };
inline constexpr std::int32_t kTypeCount = 4;
// The items of the "Type" combo, in code order.
inline const std::vector<std::string> kTypeItems = {"String", "Integer", "Double", "Byte"};
// The kernel class of the pin for a code; null for a code outside 0 to 3.
const char* PinClassOf(std::int32_t code);

// The largest datagram the server reads.
inline constexpr std::size_t kMaxDatagram = 1024;
// The longest text the server collects without a NUL; a text that would grow
// beyond it is taken as one string at this length.
inline constexpr std::size_t kPendingTextCap = 64u << 10;

// The bytes of one value of each kind as the client sends them.
std::vector<std::uint8_t> EncodeString(const std::string& text);
std::vector<std::uint8_t> EncodeInteger(std::int32_t value);
std::vector<std::uint8_t> EncodeDouble(double value);

// What one datagram gives, by kind, in order.
struct Values {
    std::vector<std::string> strings;
    std::vector<std::int32_t> integers;
    std::vector<double> doubles;
    std::vector<std::uint8_t> bytes;
    // A text cut at the cap (String), and the bytes of a trailing partial
    // value (Integer, Double).
    bool capped = false;
    std::size_t partialBytes = 0;
    bool Empty() const { return strings.empty() && integers.empty() && doubles.empty() && bytes.empty(); }
};

// Turns datagrams into values; keeps, for String, the text that waits for its
// NUL in a later datagram.
class CDatagramReader {
public:
    Values Read(std::int32_t code, const std::uint8_t* data, std::size_t size);
    void Reset() { m_pending.clear(); }
    std::size_t PendingSize() const { return m_pending.size(); }

private:
    std::string m_pending;
};

}  // namespace Qev::system::udp
