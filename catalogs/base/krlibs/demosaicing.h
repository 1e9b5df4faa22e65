#pragma once
// Bilinear demosaicing of 8-bit Bayer mosaics into BGR pixels (three bytes
// B, G, R per pixel): Prepare turns the geometry into the colours of each
// row's two sample parities once, and Process computes each row with integer
// arithmetic only:
//   - every sample goes to its own channel;
//   - a missing R or B at a G site is the mean (rounded down) of the two
//     neighbours of that colour in its row or its column;
//   - a missing R or B at a B or R site, and G at either, is the mean of the
//     pair (of two: the diagonals, or the vertical and the horizontal
//     neighbours) whose samples differ less, or of all four when they differ
//     alike.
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
    // The channels of the samples at even and at odd x of each row.
    struct RowChannels {
        std::int32_t even;
        std::int32_t odd;
    };
    std::vector<RowChannels> m_direct;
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
