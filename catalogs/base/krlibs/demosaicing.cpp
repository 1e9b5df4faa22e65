#include "catalogs/base/krlibs/demosaicing.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/primitives/core.h"
#include "common/primitives/detail/simd3.h"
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


#ifdef QEV_SIMD3
// The candidates of a row inside the mosaic, in the order of Candidate.
enum Candidate : int { kOwn, kRowPair, kColumnPair, kDiagonals, kCross, kCandidates };

#define KR_AVX2 __attribute__((target("avx2"), always_inline)) inline
// (a + b) >> 1 of bytes.
KR_AVX2 __m256i FloorMean(__m256i a, __m256i b, __m256i one)
{
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), one));
}
// QuadMean on 32 bytes. The mean of all four, (a + b + c + e) >> 2, is that
// of the two halves (a + b) >> 1 and (c + e) >> 1, rounded up when both sums
// were odd and down otherwise.
KR_AVX2 __m256i QuadMeanAvx2(__m256i a, __m256i b, __m256i c, __m256i e, __m256i one)
{
    const __m256i dOne = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
    const __m256i dTwo = _mm256_or_si256(_mm256_subs_epu8(c, e), _mm256_subs_epu8(e, c));
    const __m256i pairOne = FloorMean(a, b, one), pairTwo = FloorMean(c, e, one);
    const __m256i bothOdd = _mm256_and_si256(_mm256_and_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, e)), one);
    const __m256i all = _mm256_add_epi8(FloorMean(pairOne, pairTwo, one),
                                        _mm256_and_si256(bothOdd, _mm256_xor_si256(pairOne, pairTwo)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i less = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_subs_epu8(dTwo, dOne), zero),
                                          _mm256_set1_epi8(-1));
    const __m256i same = _mm256_cmpeq_epi8(dOne, dTwo);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(pairTwo, pairOne, less), all, same);
}

KR_AVX2 __m256i Load(const std::uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Pixels [1, w - 1) of a row inside the mosaic (w >= 34), 32 a step, the
// last step moved back onto the end; from[parity][channel] names the
// candidate each channel takes at even and odd x.
__attribute__((target("avx2"), noinline)) void InsideRowAvx2(const std::uint8_t* up, const std::uint8_t* row,
                                                             const std::uint8_t* down, int w,
                                                             const int from[2][3], std::uint8_t* out)
{
    const __m256i one = _mm256_set1_epi8(1);
    // Bytes at even offsets of a step: the even x when the step starts at an even x.
    const __m256i evenLanes = _mm256_set1_epi16(0x00FF);
    for (int x = 1;; x += 32) {
        if (x + 32 > w - 1)
            x = w - 33;
        const __m256i rowLeft = Load(row + x - 1), rowRight = Load(row + x + 1);
        const __m256i upHere = Load(up + x), downHere = Load(down + x);
        const __m256i upLeft = Load(up + x - 1), upRight = Load(up + x + 1);
        const __m256i downLeft = Load(down + x - 1), downRight = Load(down + x + 1);
        __m256i candidate[kCandidates];
        candidate[kOwn] = Load(row + x);
        candidate[kRowPair] = FloorMean(rowLeft, rowRight, one);
        candidate[kColumnPair] = FloorMean(upHere, downHere, one);
        candidate[kDiagonals] = QuadMeanAvx2(upLeft, downRight, downLeft, upRight, one);
        candidate[kCross] = QuadMeanAvx2(upHere, downHere, rowLeft, rowRight, one);
        const __m256i even = (x & 1) == 0 ? evenLanes : _mm256_xor_si256(evenLanes, _mm256_set1_epi8(-1));
        __m256i plane[3];
        for (int c = 0; c < 3; ++c)
            plane[c] = _mm256_blendv_epi8(candidate[from[1][c]], candidate[from[0][c]], even);
        prim::detail::pack3<1>(plane[0], plane[1], plane[2], out + 3 * x);
        if (x == w - 33)
            return;
    }
}
#undef KR_AVX2
#endif

}  // namespace

void KRDemosaicingBase::ProcessTables()
{
    if (!m_prepared || !m_source || !m_destination)
        throw CKRLogicException("KRDemosaicingBase::Process -- not prepared or without buffers.\n");
    const int w = m_width;
    const int h = m_height;
    const int o = m_destinationStep;
    const int sStep = m_sourceStep;
    // Rows are independent: large frames run in bands of rows over the
    // primitives' worker pool, each band with scratch of its own.
    prim::for_rows(h, 32, [&](int firstRow, int endRow) {
        RowPlanes t(w);
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* row = m_source + static_cast<std::ptrdiff_t>(y) * sStep;
            const bool inside = y >= 1 && y <= h - 2;
            const std::uint8_t* up = inside ? row - sStep : row;
            const std::uint8_t* down = inside ? row + sStep : row;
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
            std::uint8_t* out = m_destination + static_cast<std::ptrdiff_t>(y) * o;
#ifdef QEV_SIMD3
            if (inside && w >= 34 && prim::detail::avx2()) {
                // The whole row but its two end pixels in one pass; those take
                // their values as below (the pairs and quads there stay 0).
                int candidate[2][3];
                const std::uint8_t* const sources[kCandidates] = {row, t.rowPair.data(), t.columnPair.data(),
                                                                  t.diagonals.data(), t.cross.data()};
                for (int parity = 0; parity < 2; ++parity)
                    for (int c = 0; c < 3; ++c)
                        candidate[parity][c] =
                            static_cast<int>(std::find(sources, sources + kCandidates, from[parity][c]) - sources);
                InsideRowAvx2(up, row, down, w, candidate, out);
                for (const int x : {0, w - 1}) {
                    t.columnPair[x] = static_cast<std::uint8_t>((up[x] + down[x]) >> 1);
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = from[x & 1][c][x];
                }
            } else
#endif
            {
                Candidates(up, row, down, w, inside, t);
                for (int c = 0; c < 3; ++c)
                    Select(from[0][c], from[1][c], t.planes[c].data(), w);
                Interleave(t.planes[kBlue].data(), t.planes[kGreen].data(), t.planes[kRed].data(), out, w);
            }
            if (o > 3 * w)
                std::memset(out + 3 * w, 0, static_cast<std::size_t>(o - 3 * w));
        }
    }, w);
}

}  // namespace KRLibs
