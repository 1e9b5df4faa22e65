#pragma once
// BodyPartsFromCurvature ("body_parts_from_curvature"): the salient points
// of a silhouette from the curvature function along its contour.
//
// Inputs:  input (kernel list of kernel double, the curvature at each
//          contour point; activates), input_contours (QevGP
//          DoubleGraphicContour, whose point p is list position p)
// Outputs: output_min, output_max (base geometric_labelled_set_2d_double)
// Parameter: minimum_distance (int, default 5): the least number of list
//          positions between two accepted sign changes.
//
// The cyclic list is cut at its sign changes into lobes, each starting at
// the position of the change that opens it; the lobe before the first
// change goes on after the last one. The lobes ranked by their minima each
// give one point, "label_min<rank>" when the minimum is larger in size than
// the maximum, else "label_max<rank>". When the first change is at position
// 0 the lobe after the last change is the one that wraps.
#include <cstddef>
#include <string>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "qev/IList.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CBodyPartsFromCurvature final : public CCatalogBlock {
public:
    explicit CBodyPartsFromCurvature(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultMinimumDistance = 5;


protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IList* m_input = nullptr;
    IDoubleGraphicContour2D* m_contour = nullptr;
    ILabelledSet* m_minima = nullptr;
    ILabelledSet* m_maxima = nullptr;
    IInt* m_distance = nullptr;
};

}  // namespace Qev
