#pragma once
// The run-length form of a blob's mask, as its binary form stores it after the
// property block: per mask row the number of runs N, then N pairs (start
// column, length), a run being a maximal sequence of non-zero bytes of the row.
// Every number has one width, 1, 2 or 4 bytes (unsigned, little-endian).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qev::blob_runs {

// The width the origin size asks for: 1 byte when both sides are below 256,
// else 2 when both are at most 65535, else 4; widened further (to 2, then 4)
// while the mask width does not fit it, so that no start or length is cut.
int NumberWidth(std::int32_t originWidth, std::int32_t originHeight, std::int32_t maskWidth);

// Appends the runs of `height` rows of `width` bytes, `step` bytes apart.
void WriteRuns(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::ptrdiff_t step,
               int numberWidth, std::vector<std::uint8_t>& out);

// Reads the runs of `height` rows of `width` bytes into a mask of `step`
// bytes a row that is cleared to 0 beforehand, setting the bytes of every run
// to 255. False, with the mask in any state, when the data ends before the last
// row, holds bytes after it, or a run leaves its row.
bool ReadRuns(const std::uint8_t* data, std::size_t size, std::int32_t width, std::int32_t height,
              int numberWidth, std::uint8_t* mask, std::ptrdiff_t step);

}  // namespace Qev::blob_runs
