#pragma once
// RemoveShape2D ("RemoveShapeInt", "RemoveShapeDouble"): prunes a list of 2D
// shapes in place. In Threshold mode a shape whose centre lies past the line
// (y greater than par_height) and whose area is below par_area (both strict)
// is erased; the others pass on, in their order. Linear mode passes the list
// as it is. The output is the input's own list object; no time is stamped.
// One template: T = int reads the shapes' int face and int thresholds, T =
// double their double face and double thresholds. A list is accepted when its
// element class offers either shape face.
//
// Input:      input_shape_list (list of shapes)
// Output:     input_shape_list (in place on the input)
// Parameters: par_mode (0 Threshold, 1 Linear), par_area (0), par_height (0)
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

template <class T>
class CRemoveShape2DImpl final : public CImagingBlock {
public:
    enum Mode : std::int32_t { kThreshold = 0, kLinear = 1 };

    explicit CRemoveShape2DImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    static T ValueOf(IDatatype* parameter);

    IInt* m_mode = nullptr;
    IDatatype* m_area = nullptr;
    IDatatype* m_height = nullptr;
    IList* m_list = nullptr;
};

extern template class CRemoveShape2DImpl<std::int32_t>;
extern template class CRemoveShape2DImpl<double>;

}  // namespace Qev
