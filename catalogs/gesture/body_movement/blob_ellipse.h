#pragma once
// BlobEllipse ("BlobEllipse"): the ellipse with the blob's second-order
// moments, in coordinates normalised by the size of the blob's image, and its
// centre as a drawable point.
//
// Input:   InputImage (base blob2d, although named as an image; activates)
// Outputs: OutputEllipse (base ellipse_2d_double: centre the blob's centroid
//          over the image width and height, first axis the blob's larger
//          equivalent-ellipse axis over the image width, second the smaller
//          over the image height, transformation a turn by minus the blob's
//          orientation), OutputCenter (base graphic_point_2d_double at the
//          same centre, stroked red with width 5); both outputs carry one
//          name and description
//
// A blob without pixels gives a zero ellipse at (0, 0); a blob without an
// image size leaves both outputs as they were, with a Debug message.
#include "qev/IBlob2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"
#include "catalogs/gesture/gesture_block.h"

namespace Qev {

class CBlobEllipseImpl final : public CGestureProcessingBlock {
public:
    explicit CBlobEllipseImpl(const OBJECT_CREATIONCTX* context);

    static constexpr double kCentreRed = 1.0;
    static constexpr double kCentreGreen = 0.0;
    static constexpr double kCentreBlue = 0.0;
    static constexpr double kCentreWidth = 5.0;

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IBlob2D* m_blob = nullptr;
    IEllipse2DDouble* m_ellipse = nullptr;
};

}  // namespace Qev
