#pragma once
// CurvatureFunction ("contourstolist"): the signed discrete curvature of a
// closed 2D contour at every one of its points, as a list of doubles.
//
// Input:  input_contours (kernel generic_datatype: one of the four contour
//         classes of "QevGP", told apart at Init by its class id; activates)
// Output: output_list (kernel list of kernel double)
//
// Element j of the list is the curvature at point j + 1 (the last one at
// point 0) from the first and second differences of three consecutive
// points, the contour closed over its end; a left turn is positive, two
// equal points give 0. A contour of one point gives an empty list.
#include <string>
#include <vector>

#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CCurvature final : public CCatalogBlock {
public:
    explicit CCurvature(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IList* m_output = nullptr;
    counted<IDouble> m_value;
    std::string m_classID;
    int m_kind = -1;
};

}  // namespace Qev
