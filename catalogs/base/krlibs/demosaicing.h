#pragma once
// Bilinear demosaicing of 8-bit Bayer mosaics into BGR pixels (three bytes
// B, G, R per pixel), table driven: Prepare turns the geometry into three
// index tables once, and Process walks them per frame with integer
// arithmetic only:
//   - the direct table puts every sample on its own channel;
//   - the pair table gives a missing R or B at a G site the mean (rounded
//     down) of the two neighbours of that colour in its row or its column;
//   - the quad table gives a missing R or B at a B or R site, and G at either,
//     the mean of the pair (of two: the diagonals, or the vertical and the
//     horizontal neighbours) whose samples differ less, or of all four when
//     they differ alike.
// A missing channel whose neighbours are not all inside the image stays 0
// (the first row of a mosaic whose first row has no R has no R at all).
//
// The four layouts name the colours of the first two samples of the first two
// rows: RGGB starts with R G / G B, GRBG with G R / B G, BGGR with B G / G R,
// GBRG with G B / R G. Rows may be longer than the width (the source step).
#include <cstdint>
#include <vector>

namespace KRLibs {

class KRDemosaicingBase {
public:
    KRDemosaicingBase() = default;
    virtual ~KRDemosaicingBase() = default;
    KRDemosaicingBase(const KRDemosaicingBase&) = delete;
    KRDemosaicingBase& operator=(const KRDemosaicingBase&) = delete;

    // Builds the tables for the size and the steps set; CKRLogicException
    // when they do not describe two images (a step shorter than a row, a
    // destination past 2 GiB).
    virtual void Prepare() = 0;
    // Demosaics the source into the destination; CKRLogicException before
    // Prepare or without buffers.
    virtual void Process() = 0;

    void SetBuffers(const std::uint8_t* source, std::uint8_t* destination)
    {
        m_source = source;
        m_destination = destination;
    }
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void SetSourceStep(int step) { m_sourceStep = step; }
    void SetDestinationStep(int step) { m_destinationStep = step; }

protected:
    // Where the R sample lies in the 2x2 cell; B lies at the opposite corner.
    struct Pattern {
        int redX;
        int redY;
    };
    void PrepareTables(Pattern pattern);
    void ProcessTables();

private:
    const std::uint8_t* m_source = nullptr;
    std::uint8_t* m_destination = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_sourceStep = 0;
    int m_destinationStep = 0;
    bool m_prepared = false;
    // The tables hold runs: every second pixel of a row, from a first
    // destination byte on, gets the same treatment (the Bayer cell repeats
    // every two pixels), so a frame is a few tight loops per row.
    // Direct: the channels of the samples at even and at odd x of each row.
    struct RowChannels {
        std::int32_t even;
        std::int32_t odd;
    };
    // Pairs and quads: the neighbours of a missing channel are samples at
    // fixed distances from its pixel's own sample: in the row (-1, +1) or the
    // column (-S, +S) for a pair; the diagonals, or the column and the row,
    // for a quad. They are read from the source, where the direct pass took
    // them from.
    enum RunKind : std::int32_t { kPairInRow, kPairInColumn, kQuadDiagonals, kQuadCross };
    struct Run {
        std::int32_t first;   // destination byte of the first output; the next ones 6 bytes apart
        std::int32_t sample;  // source byte of its pixel; the next ones 2 bytes apart
        std::int32_t count;
        RunKind kind;
    };
    std::vector<RowChannels> m_direct;
    std::vector<Run> m_runs;
};

class KRDemosaicingBilinearInterpolationRGGB final : public KRDemosaicingBase {
public:
    void Prepare() override { PrepareTables({0, 0}); }
    void Process() override { ProcessTables(); }
};
class KRDemosaicingBilinearInterpolationGRBG final : public KRDemosaicingBase {
public:
    void Prepare() override { PrepareTables({1, 0}); }
    void Process() override { ProcessTables(); }
};
class KRDemosaicingBilinearInterpolationBGGR final : public KRDemosaicingBase {
public:
    void Prepare() override { PrepareTables({1, 1}); }
    void Process() override { ProcessTables(); }
};
class KRDemosaicingBilinearInterpolationGBRG final : public KRDemosaicingBase {
public:
    void Prepare() override { PrepareTables({0, 1}); }
    void Process() override { ProcessTables(); }
};

}  // namespace KRLibs
