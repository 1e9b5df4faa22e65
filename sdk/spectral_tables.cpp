#include "sdk/spectral_tables.h"

#include <algorithm>

#include "common/primitives/signal.h"
#include "qev/IFftBuffer.h"
#include "sdk/ipp_exception.h"

namespace Qev::spectral {

std::optional<FftSize> SizeOfItem(std::int32_t item, std::int32_t samples)
{
    if (IsFixedSize(item))
        return FftSize{std::int32_t{128} << item, 7 + item};
    if (item != kLeastPossibleSize)
        return std::nullopt;
    FftSize size{2, 1};
    while (static_cast<std::uint32_t>(samples) > static_cast<std::uint32_t>(size.size)) {
        if (size.order == kMaxOrder)
            return std::nullopt;
        ++size.order;
        size.size = std::int32_t{1} << size.order;
    }
    return size;
}

std::optional<std::int32_t> WindowCode(std::int32_t item)
{
    constexpr std::array<std::int32_t, kWindowItemCount> kCodes = {FFT_WINDOW_NONE,    FFT_WINDOW_BLACKMAN_STD,
                                                                   FFT_WINDOW_BARTLETT, FFT_WINDOW_HAMMING,
                                                                   FFT_WINDOW_HANN,    FFT_WINDOW_KAISER};
    if (item < 0 || item >= kWindowItemCount)
        return std::nullopt;
    return kCodes[static_cast<std::size_t>(item)];
}

WindowTables::WindowTables(std::int32_t n) : m_size(n)
{
    for (std::int32_t item = kBlackmanStdWindow; item < kWindowItemCount; ++item) {
        std::vector<double>& table = m_tables[static_cast<std::size_t>(item)];
        table.assign(static_cast<std::size_t>(n > 0 ? n : 0), 1.0);
        prim::Status status = prim::Status::Ok;
        switch (item) {
        case kBlackmanStdWindow: status = prim::win_blackman_std(table.data(), n); break;
        case kBartlettWindow: status = prim::win_bartlett(table.data(), n); break;
        case kHammingWindow: status = prim::win_hamming(table.data(), n); break;
        case kHannWindow: status = prim::win_hann(table.data(), n); break;
        case kKaiserWindow: status = prim::win_kaiser(table.data(), n, kKaiserAlpha); break;
        default: break;
        }
        CheckIppStatus(status);
    }
}

const double* WindowTables::Coefficients(std::int32_t item) const
{
    if (item <= kNoWindow || item >= kWindowItemCount || m_size <= 0)
        return nullptr;
    return m_tables[static_cast<std::size_t>(item)].data();
}

SlidingFrame::SlidingFrame(std::int32_t n)
    : m_size(n), m_ring(static_cast<std::size_t>(n > 0 ? n : 0) * 2, 0.0)
{
}

void SlidingFrame::Push(const double* samples, std::int32_t count)
{
    // Sample j goes to (start + j) mod N and N places on: the frame that
    // begins count places on ends with it.
    const std::size_t n = static_cast<std::size_t>(m_size);
    std::size_t at = static_cast<std::size_t>(m_start);
    std::int32_t done = 0;
    while (done < count) {
        const std::size_t run = std::min(n - at, static_cast<std::size_t>(count - done));
        std::copy_n(samples + done, run, m_ring.data() + at);
        std::copy_n(samples + done, run, m_ring.data() + at + n);
        done += static_cast<std::int32_t>(run);
        at = (at + run) % n;
    }
    m_start = static_cast<std::int32_t>(at);
}

}  // namespace Qev::spectral
