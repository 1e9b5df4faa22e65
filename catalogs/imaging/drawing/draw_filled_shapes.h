#pragma once
// DrawFilledShape ("draw_filled_shapes"): a filled rectangle or a rectangular
// frame drawn in place on any datatype that offers IDrawFilledShapes (the
// image, among others). The frame lies outside the rectangle; a frame of
// thickness 0 and a null rectangle draw nothing.
//
// Input:      input (any datatype with ("base", "draw_filled_shapes"))
// Output:     output (in place on input)
// Parameters: coordinates_type (0 Double, 1 Int; design time), operation_type
//             (0 Filled Rectangle, 1 Frame Rectangle), color (0.5, 0.5, 0.5),
//             alpha (0.5, 0..1), tickness (1, from 0), rect (roi2d_double or
//             roi2d_int by coordinates_type; not null)
#include <string>

#include "catalogs/imaging/drawing/rect_drawing_block.h"
#include "qev/IImage.h"

namespace Qev {

class CDrawFilledShapes final : public CRectDrawingBlock {
public:
    enum Operation : std::int32_t { kFilledRect = 0, kFrameRect = 1 };
    static constexpr std::int32_t kDefaultThickness = 1;

    explicit CDrawFilledShapes(const OBJECT_CREATIONCTX* context) : CRectDrawingBlock(context) {}

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_operation = nullptr;
    IInt* m_thickness = nullptr;
    IDrawFilledShapes* m_shapes = nullptr;
};

}  // namespace Qev
