#pragma once
// What the shape and blob-histogram blocks share: whether an element class of
// a collection offers one of the 2D shape faces, and the block base of the two
// blob histograms (the one-row int matrix of line measures fixed at Init).
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IKernelServices.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// Whether the datatype class (catalog id, class id) lists ("base",
// "shape_2d_int") or ("base", "shape_2d_double") among the datatype
// interfaces it implements; false for a class the kernel does not know.
bool ClassOffersShape2D(IKernelServices* services, const char* catalogID, const char* classID);

// The base of the blob histograms: the input blob, the scan direction (a
// design-time combo "scan_direction", 0 Vertical, 1 Horizontal) and the output
// int matrix of 1 row and as many columns as the blob's image has columns
// (Vertical) or rows (Horizontal), made in Init from the image size read then.
class CLineHistogramBlock : public CImagingBlock {
public:
    enum Direction : std::int32_t { kVertical = 0, kHorizontal = 1 };

    CLineHistogramBlock(const OBJECT_CREATIONCTX* context, const char* outputID);

protected:
    // The pins both declare: "input_blob" first, the output, then
    // "scan_direction" (0).
    void RegisterBlobAndHistogram(const char* outputDescription);
    void CheckBlobAndHistogram();
    void DoneSignature() override;
    bool OnInit() override;
    void OnDone() override;
    // A zeroed matrix, then the measure of mask line i written into cell
    // origin + i for each i; cells outside the matrix (a blob reaching past the
    // image size read in Init) are skipped.
    void WriteLines(std::int32_t origin, const std::int32_t* measures, std::int32_t count);

    IInt* m_directionParameter = nullptr;
    std::int32_t m_direction = kVertical;
    IBlob2D* m_input = nullptr;
    std::int32_t m_imageWidth = 0, m_imageHeight = 0;

private:
    const char* m_outputID;
    IDatatype* m_output = nullptr;
    IMatrix<std::int32_t>* m_matrix = nullptr;
};

}  // namespace Qev
