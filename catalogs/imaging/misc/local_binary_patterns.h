#pragma once
// LocalBinaryPatterns ("local_binary_patterns"): for every pixel of an 8-bit
// BW image inside its region of interest, a code with bit n set when
// neighbour n (at the offsets of row n of `positions`) is strictly brighter
// than the centre plus `offset` (truncated, the sum wrapping in 8 bits).
// Pixels whose neighbourhood leaves the region get 0; pixels outside it are
// not written. A frame of another size or format than the one the block was
// initialised with is refused.
//
// Input:      input (base image, BW, 8 bits unsigned)
// Output:     output (base image, the input's format)
// Parameters: number_of_pixels (8, 1 to 8, design time: the rows of positions),
//             positions (int-matrix of number_of_pixels x 2: x and y offsets),
//             offset (3.0)
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CLocalBinaryPatterns final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultNumberOfPixels = 8;
    static constexpr std::int32_t kMaxNumberOfPixels = 8;
    static constexpr double kDefaultOffset = 3.0;

    explicit CLocalBinaryPatterns(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The neighbours' offsets from the centre and the rectangle they span
    // (the centre included).
    struct Neighbourhood {
        std::int32_t count = 0;
        std::int32_t dx[kMaxNumberOfPixels] = {};
        std::int32_t dy[kMaxNumberOfPixels] = {};
        std::int32_t xlo = 0, ylo = 0, xspan = 0, yspan = 0;
    };
    Neighbourhood ReadNeighbourhood() const;
    void ResizePositions(std::int32_t rows);

    IInt* m_numberOfPixels = nullptr;
    IDatatype* m_positions = nullptr;
    IDouble* m_offset = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    std::int32_t m_inputBytesPerPixel = 0;
    std::int32_t m_outputBytesPerPixel = 0;
    std::int32_t m_neighbours = 0;
};

}  // namespace Qev
