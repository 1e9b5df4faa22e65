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
    if (static_cast<std::int64_t>(o) * h > std::numeric_limits<std::int32_t>::max())
        throw CKRLogicException("KRDemosaicingBase::Prepare -- the destination is too large.\n");

    const auto colourAt = [&](int x, int y) {
        const bool redColumn = (x & 1) == pattern.redX;
        const bool redRow = (y & 1) == pattern.redY;
        return redColumn && redRow ? kRed : !redColumn && !redRow ? kBlue : kGreen;
    };
    // The destination byte of the sample at (x, y), which is of its own colour.
    const auto sample = [&](int x, int y) { return y * o + 3 * x + colourAt(x, y); };
    const auto at = [&](int x, int y, int channel) { return y * o + 3 * x + channel; };

    m_direct.assign(static_cast<std::size_t>(w) * h, 0);
    m_pairs.clear();
    m_quads.clear();
    m_pairs.reserve(static_cast<std::size_t>(w) * h);
    m_quads.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const bool rowInside = y >= 1 && y <= h - 2;
        for (int x = 0; x < w; ++x) {
            const int own = colourAt(x, y);
            m_direct[static_cast<std::size_t>(y) * w + x] = at(x, y, own);
            const bool columnInside = x >= 1 && x <= w - 2;
            if (own == kGreen) {
                // R and B: one lies in this row, the other in this column.
                const int inRow = (y & 1) == pattern.redY ? kRed : kBlue;
                const int inColumn = inRow == kRed ? kBlue : kRed;
                if (columnInside)
                    m_pairs.push_back({at(x, y, inRow), sample(x - 1, y), sample(x + 1, y)});
                if (rowInside)
                    m_pairs.push_back({at(x, y, inColumn), sample(x, y - 1), sample(x, y + 1)});
            } else if (rowInside && columnInside) {
                const int opposite = own == kRed ? kBlue : kRed;
                m_quads.push_back({at(x, y, opposite), sample(x - 1, y - 1), sample(x + 1, y + 1),
                                   sample(x - 1, y + 1), sample(x + 1, y - 1)});
                m_quads.push_back({at(x, y, kGreen), sample(x, y - 1), sample(x, y + 1), sample(x - 1, y),
                                   sample(x + 1, y)});
            }
        }
    }
    m_prepared = true;
}

void KRDemosaicingBase::ProcessTables()
{
    if (!m_prepared || !m_source || !m_destination)
        throw CKRLogicException("KRDemosaicingBase::Process -- not prepared or without buffers.\n");
    std::uint8_t* const d = m_destination;
    std::memset(d, 0, static_cast<std::size_t>(m_destinationStep) * m_height);
    const std::int32_t* direct = m_direct.data();
    for (int y = 0; y < m_height; ++y, direct += m_width) {
        const std::uint8_t* row = m_source + static_cast<std::ptrdiff_t>(y) * m_sourceStep;
        for (int x = 0; x < m_width; ++x)
            d[direct[x]] = row[x];
    }
    for (const auto& p : m_pairs)
        d[p[0]] = static_cast<std::uint8_t>((d[p[1]] + d[p[2]]) >> 1);
    for (const auto& q : m_quads) {
        const int a = d[q[1]];
        const int b = d[q[2]];
        const int c = d[q[3]];
        const int e = d[q[4]];
        const int one = (a - b) * (a - b);
        const int two = (c - e) * (c - e);
        // Without branches: the choice follows the image, not a pattern.
        const int pairOne = (a + b) >> 1;
        const int pairTwo = (c + e) >> 1;
        const int all = (a + b + c + e) >> 2;
        const int other = one == two ? all : pairTwo;
        d[q[0]] = static_cast<std::uint8_t>(one < two ? pairOne : other);
    }
}

}  // namespace KRLibs
