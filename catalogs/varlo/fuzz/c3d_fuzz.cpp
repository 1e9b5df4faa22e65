// Feeds arbitrary bytes to the C3D file as the reader opens it. Checks beside
// memory safety: a file that opens has no more frames than its header counts
// and than its bytes hold whole, one label per point, and every frame reads
// (the points finite where they are integers); a refused file stays closed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "catalogs/varlo/c3d/c3d_file.h"

namespace {

using namespace Qev::varlo;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Enough frames to cover the windows of the frame reader.
constexpr std::int64_t kMostFramesRead = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    C3DFile file;
    const C3DOpenResult result = file.Open(MemoryC3DSource(std::vector<std::uint8_t>(data, data + size)));
    if (result != C3DOpenResult::kOpened) {
        Check(!file.IsOpen());
        return 0;
    }
    Check(file.FrameCount() <= file.Header().FrameCount());
    Check(file.PointLabels().size() == static_cast<std::size_t>(file.PointCount()));
    if (file.FrameSize() != 0)
        Check(file.FrameCount() == 0 ||
              file.FrameOffset(file.FrameCount() - 1) + file.FrameSize() <= static_cast<std::uint64_t>(size));
    std::vector<double> xyz(3 * static_cast<std::size_t>(file.PointCount()));
    const std::int64_t frames = file.FrameCount() < kMostFramesRead ? file.FrameCount() : kMostFramesRead;
    for (std::int64_t k = 0; k < frames; ++k) {
        Check(file.ReadFrame(k, xyz.data()));
        if (!file.FloatForm())
            for (const double c : xyz)
                Check(std::isfinite(c) && std::fabs(c) <= 32768.0);
    }
    Check(!file.ReadFrame(file.FrameCount(), xyz.data()));
    for (std::int64_t k = 0; k < frames; ++k)
        (void)C3DFrameTimeKey(file.Header().frameRate, k);
    return 0;
}
