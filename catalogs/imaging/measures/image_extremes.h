#pragma once
// Image Extremes ("image_extremes"): one extreme pixel of a blob's mask, in
// the coordinates of the image the blob was taken from: Top (the left-most
// pixel of the top-most row), Right (the top-most of the right-most column),
// Bottom (the right-most of the bottom-most row) or Left (the top-most of
// the left-most column). A blob without a set pixel leaves the output as it
// was; so does an activation without a new blob.
//
// Input:      input_blob (blob2d)
// Output:     output_point (point_2d_double: pixels divided by the origin
//             image's width and height; point_2d_int with parameter_type 1)
// Parameters: parameter_position (0 Top, 1 Right, 2 Bottom, 3 Left; may change
//             while the patch runs), parameter_type (0 Double, 1 Int; design
//             time)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageExtremes final : public CImagingBlock {
public:
    enum EPosition : std::int32_t { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };
    enum EType : std::int32_t { kDouble = 0, kInt = 1 };

    explicit CImageExtremes(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareOutput(std::int32_t type);

    IInt* m_position = nullptr;
    IInt* m_type = nullptr;
    IBlob2D* m_input = nullptr;
    IPoint2DDouble* m_doublePoint = nullptr;
    IPoint2DInt* m_intPoint = nullptr;
    std::int32_t m_originWidth = 0, m_originHeight = 0;
    // The creation time of the last blob measured.
    TIME m_lastInput = 0;
    bool m_seen = false;
};

}  // namespace Qev
