#include "catalogs/base/krlibs/demosaicing.h"

#include <cstring>
#include <limits>

#include "common/primitives/core.h"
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
    m_direct.assign(static_cast<std::size_t>(h), {});
    for (int y = 0; y < h; ++y)
        m_direct[y] = {colourAt(0, y), colourAt(1, y)};
    m_prepared = true;
}

namespace {

// The mean of the pair whose samples differ less, of all four when they
// differ alike (|a - b| against |c - e| chooses as their squares do).
// In 16-bit lanes: every sum of four samples fits.
inline std::uint8_t QuadMean(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t e)
{
    const std::uint16_t one = static_cast<std::uint16_t>(a > b ? a - b : b - a);
    const std::uint16_t two = static_cast<std::uint16_t>(c > e ? c - e : e - c);
    const std::uint16_t pairOne = static_cast<std::uint16_t>((a + b) >> 1);
    const std::uint16_t pairTwo = static_cast<std::uint16_t>((c + e) >> 1);
    const std::uint16_t all = static_cast<std::uint16_t>((a + b + c + e) >> 2);
    return static_cast<std::uint8_t>(one < two ? pairOne : one == two ? all : pairTwo);
}

// One row of the mosaic into BGR pixels. Every candidate value (the row and
// the column pairs, the two quads) is computed for the whole row in plain
// loops, each channel then takes its candidate by the parity of x, and the
// three channel planes are interleaved: loops the compiler turns into vector
// code (for AVX2 and for the x86-64 baseline). RowPlanes is the scratch of
// one row.
struct RowPlanes {
    std::vector<std::uint8_t> rowPair, columnPair, diagonals, cross, zero, planes[3];
    explicit RowPlanes(int w)
        : rowPair(w, 0), columnPair(w, 0), diagonals(w, 0), cross(w, 0), zero(w, 0),
          planes{std::vector<std::uint8_t>(w), std::vector<std::uint8_t>(w), std::vector<std::uint8_t>(w)}
    {
    }
};

PRIM_HOT void Candidates(const std::uint8_t* __restrict up, const std::uint8_t* __restrict row,
                const std::uint8_t* __restrict down, int w, bool inside, RowPlanes& t)
{
    std::uint8_t* __restrict rowPair = t.rowPair.data();
    for (int x = 1; x < w - 1; ++x)
        rowPair[x] = static_cast<std::uint8_t>((row[x - 1] + row[x + 1]) >> 1);
    if (!inside)
        return;
    std::uint8_t* __restrict columnPair = t.columnPair.data();
    std::uint8_t* __restrict diagonals = t.diagonals.data();
    std::uint8_t* __restrict cross = t.cross.data();
    for (int x = 0; x < w; ++x)
        columnPair[x] = static_cast<std::uint8_t>((up[x] + down[x]) >> 1);
    for (int x = 1; x < w - 1; ++x) {
        diagonals[x] = QuadMean(up[x - 1], down[x + 1], down[x - 1], up[x + 1]);
        cross[x] = QuadMean(up[x], down[x], row[x - 1], row[x + 1]);
    }
}

PRIM_HOT void Select(const std::uint8_t* __restrict even, const std::uint8_t* __restrict odd,
                     std::uint8_t* __restrict out, int w)
{
    int x = 0;
    for (; x + 1 < w; x += 2) {
        out[x] = even[x];
        out[x + 1] = odd[x + 1];
    }
    if (x < w)
        out[x] = even[x];
}

PRIM_HOT void Interleave(const std::uint8_t* __restrict b, const std::uint8_t* __restrict g,
                const std::uint8_t* __restrict r, std::uint8_t* __restrict out, int w)
{
    for (int x = 0; x < w; ++x) {
        out[3 * x] = b[x];
        out[3 * x + 1] = g[x];
        out[3 * x + 2] = r[x];
    }
}

}  // namespace

void KRDemosaicingBase::ProcessTables()
{
    if (!m_prepared || !m_source || !m_destination)
        throw CKRLogicException("KRDemosaicingBase::Process -- not prepared or without buffers.\n");
    const int w = m_width;
    const int h = m_height;
    const int o = m_destinationStep;
    const int sStep = m_sourceStep;
    RowPlanes t(w);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = m_source + static_cast<std::ptrdiff_t>(y) * sStep;
        const bool inside = y >= 1 && y <= h - 2;
        Candidates(inside ? row - sStep : row, row, inside ? row + sStep : row, w, inside, t);
        // The channel of each parity's own sample, and where the other two come from.
        const std::uint8_t* from[2][3];
        for (int parity = 0; parity < 2; ++parity) {
            const int own = parity == 0 ? m_direct[y].even : m_direct[y].odd;
            const std::uint8_t* const* missing;
            const std::uint8_t* forGreen[3];
            const std::uint8_t* forColour[3];
            const std::uint8_t* zero = t.zero.data();
            if (own == kGreen) {
                // R and B at a G site: the one of this row's colour from the row pair.
                const int inRow = (m_direct[y].even == kGreen ? m_direct[y].odd : m_direct[y].even);
                forGreen[inRow] = t.rowPair.data();
                forGreen[inRow == kRed ? kBlue : kRed] = inside ? t.columnPair.data() : zero;
                forGreen[kGreen] = row;
                missing = forGreen;
            } else {
                forColour[own] = row;
                forColour[own == kRed ? kBlue : kRed] = inside ? t.diagonals.data() : zero;
                forColour[kGreen] = inside ? t.cross.data() : zero;
                missing = forColour;
            }
            for (int c = 0; c < 3; ++c)
                from[parity][c] = missing[c];
        }
        for (int c = 0; c < 3; ++c)
            Select(from[0][c], from[1][c], t.planes[c].data(), w);
        std::uint8_t* out = m_destination + static_cast<std::ptrdiff_t>(y) * o;
        Interleave(t.planes[kBlue].data(), t.planes[kGreen].data(), t.planes[kRed].data(), out, w);
        if (o > 3 * w)
            std::memset(out + 3 * w, 0, static_cast<std::size_t>(o - 3 * w));
    }
}

}  // namespace KRLibs
