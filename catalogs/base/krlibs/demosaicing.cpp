#include "catalogs/base/krlibs/demosaicing.h"

#include <cstring>
#include <limits>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

namespace {

enum Channel : int { kBlue = 0, kGreen = 1, kRed = 2 };

}  // namespace

void KRDemosaicingBase::PrepareTables(Pattern pattern)
{
    m_prepared = false;
    const int w = m_width;
    const int h = m_height;
    const int o = m_destinationStep;
    if (w < 1 || h < 1 || m_sourceStep < w || o < 3 * w)
        throw CKRLogicException("KRDemosaicingBase::Prepare -- invalid size %d x %d or steps %d, %d.\n", w, h,
                                m_sourceStep, o);
    if (static_cast<std::int64_t>(o) * h > std::numeric_limits<std::int32_t>::max() ||
        static_cast<std::int64_t>(m_sourceStep) * h > std::numeric_limits<std::int32_t>::max())
        throw CKRLogicException("KRDemosaicingBase::Prepare -- the destination is too large.\n");

    const auto colourAt = [&](int x, int y) {
        const bool redColumn = (x & 1) == pattern.redX;
        const bool redRow = (y & 1) == pattern.redY;
        return redColumn && redRow ? kRed : !redColumn && !redRow ? kBlue : kGreen;
    };
    // Every second x from the first of that parity at or after `low`, up to `high`.
    const auto addRun = [&](int y, int parity, int low, int high, int channel, RunKind kind) {
        const int first = low + ((low & 1) != parity ? 1 : 0);
        if (first > high)
            return;
        m_runs.push_back({y * o + 3 * first + channel, y * m_sourceStep + first, (high - first) / 2 + 1, kind});
    };

    m_direct.assign(static_cast<std::size_t>(h), {});
    m_runs.clear();
    for (int y = 0; y < h; ++y) {
        m_direct[y] = {colourAt(0, y), colourAt(1, y)};
        const bool rowInside = y >= 1 && y <= h - 2;
        const int greenParity = colourAt(0, y) == kGreen ? 0 : 1;
        // R and B at G sites: one lies in this row, the other in this column.
        const int inRow = (y & 1) == pattern.redY ? kRed : kBlue;
        const int inColumn = inRow == kRed ? kBlue : kRed;
        addRun(y, greenParity, 1, w - 2, inRow, kPairInRow);
        if (rowInside)
            addRun(y, greenParity, 0, w - 1, inColumn, kPairInColumn);
        // At R or B sites: the other of the two from the diagonals, G from the cross.
        if (rowInside) {
            const int own = colourAt(1 - greenParity, y);
            addRun(y, 1 - greenParity, 1, w - 2, own == kRed ? kBlue : kRed, kQuadDiagonals);
            addRun(y, 1 - greenParity, 1, w - 2, kGreen, kQuadCross);
        }
    }
    m_prepared = true;
}

void KRDemosaicingBase::ProcessTables()
{
    if (!m_prepared || !m_source || !m_destination)
        throw CKRLogicException("KRDemosaicingBase::Process -- not prepared or without buffers.\n");
    std::uint8_t* const d = m_destination;
    const int o = m_destinationStep;
    std::memset(d, 0, static_cast<std::size_t>(o) * m_height);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = m_source + static_cast<std::ptrdiff_t>(y) * m_sourceStep;
        std::uint8_t* even = d + static_cast<std::ptrdiff_t>(y) * o + m_direct[y].even;
        std::uint8_t* odd = d + static_cast<std::ptrdiff_t>(y) * o + 3 + m_direct[y].odd;
        int x = 0;
        for (; x + 1 < m_width; x += 2) {
            even[3 * x] = row[x];
            odd[3 * x] = row[x + 1];
        }
        if (x < m_width)
            even[3 * x] = row[x];
    }
    const int sStep = m_sourceStep;
    for (const Run& run : m_runs) {
        std::uint8_t* __restrict p = d + run.first;
        const std::uint8_t* __restrict q = m_source + run.sample;
        const int n = run.count;
        switch (run.kind) {
        case kPairInRow:
            for (int i = 0; i < n; ++i)
                p[6 * i] = static_cast<std::uint8_t>((q[2 * i - 1] + q[2 * i + 1]) >> 1);
            break;
        case kPairInColumn:
            for (int i = 0; i < n; ++i)
                p[6 * i] = static_cast<std::uint8_t>((q[2 * i - sStep] + q[2 * i + sStep]) >> 1);
            break;
        case kQuadDiagonals:
        case kQuadCross: {
            // Pair one, then pair two, as distances from the pixel's sample.
            const int a = run.kind == kQuadDiagonals ? -sStep - 1 : -sStep;
            const int b = run.kind == kQuadDiagonals ? sStep + 1 : sStep;
            const int c = run.kind == kQuadDiagonals ? sStep - 1 : -1;
            const int e = run.kind == kQuadDiagonals ? -sStep + 1 : 1;
            for (int i = 0; i < n; ++i) {
                const int va = q[2 * i + a];
                const int vb = q[2 * i + b];
                const int vc = q[2 * i + c];
                const int ve = q[2 * i + e];
                const int one = (va - vb) * (va - vb);
                const int two = (vc - ve) * (vc - ve);
                // Chosen by masks, not branches: the choice follows the image,
                // which no branch predictor can guess.
                const int pairOne = (va + vb) >> 1;
                const int pairTwo = (vc + ve) >> 1;
                const int all = (va + vb + vc + ve) >> 2;
                const int takeOne = -static_cast<int>(one < two);
                const int takeAll = -static_cast<int>(one == two);
                const int other = (all & takeAll) | (pairTwo & ~takeAll);
                p[6 * i] = static_cast<std::uint8_t>((pairOne & takeOne) | (other & ~takeOne));
            }
            break;
        }
        }
    }
}

}  // namespace KRLibs
