#pragma once
// The largest buffer that one datatype value or one block's buffer takes at
// once (a matrix, an image with its row pitch, a table read from a file): a
// machine shared with other programs gives no more than a gigabyte to one.
// A value of a stored shape, a remote set or a device frame past it is
// refused before its memory is taken, with its size in the text. The
// catalogs' limits::kMaxBufferBytes (sdk/block_limits.h) is the same bound.
#include <cstdint>
#include <string>

namespace Qev {

inline constexpr std::uint64_t kLargestBufferBytes = std::uint64_t{1} << 30;

// "<what> takes <bytes> bytes, past the largest buffer of <limit> bytes".
inline std::string PastLargestBufferText(const std::string& what, std::uint64_t bytes)
{
    return what + " takes " + std::to_string(bytes) + " bytes, past the largest buffer of " +
           std::to_string(kLargestBufferBytes) + " bytes";
}

}  // namespace Qev
