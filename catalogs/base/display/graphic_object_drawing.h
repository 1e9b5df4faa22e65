#pragma once
// DrawGraphicObject ("DrawGraphicObject"): draws one or more 2D graphic
// objects (any datatype with the drawing interface ("base", "drawing"):
// points, lines, shapes, labelled sets) onto the image passing through, in
// input order, so that later objects cover earlier ones. The image is drawn
// on in place when the objects can draw into its format (8-bit BGR, RGB,
// BGRA, RGBA or grey), else through a BGR working copy converted back.
//
// Inputs:     InputImage "Input image" (image; required)
//             InputGraphicObject00, 01, ... "Input graphic object" (any
//             datatype with the drawing interface; required)
// Output:     Output "Output image" (image; in place on InputImage)
// Parameters: nInput "Number Input" (int >= 1, 1; design time only)
//             Quality (combo high, medium, low; medium): grey images are
//             always drawn in high quality
//             draw_unchanged_parameters "Draw Unchanged Datatypes" (bool,
//             false): draw every object at every activation, not only the
//             ones with a new value
#include <vector>

#include "catalogs/base/display/strip_chart.h"
#include "qev/IGeometric2D.h"

namespace Qev {

class CDrawGraphicObjectImpl final : public base::CImageBlock {
public:
    explicit CDrawGraphicObjectImpl(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultInputs = 1;
    static constexpr std::int32_t kDefaultQuality = 1;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void AddInput(std::int32_t index);
    void UpdateDrawingMode();
    void DrawObjects(IImage& surface, bool drawUnchanged);

    IInt* m_inputCount = nullptr;
    IInt* m_qualityParameter = nullptr;
    IBool* m_drawUnchanged = nullptr;
    std::int32_t m_inputs = kDefaultInputs;
    IImage* m_background = nullptr;
    counted<IImage> m_working;
    std::vector<IDrawing*> m_drawings;
    std::vector<base::InputWatch> m_objects;
    base::ImageLayout m_layout;
    std::int32_t m_format = DRAWING_FORMAT_BGR;
    std::int32_t m_quality = kDefaultQuality;
    bool m_convert = false;
};

}  // namespace Qev
