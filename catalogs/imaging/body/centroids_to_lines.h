#pragma once
// CentroidsToLines ("centroids_to_lines"): the body points of Centroids Calc
// (double output) joined into lines for drawing. Central: every point to the
// centre of gravity, from the point to "cog", under the point's label, in the
// set's own order. Hierarchical: a skeleton of fixed pairs ("cog_head",
// "cog_left_knee", ... "right_hand_right_forearm"), each line present when
// both its points are.
//
// Input:     input_blob (geometric_labelled_set_2d_double; the id of a blob
//            input, as stored patches name it)
// Output:    output_list (graphic_labeled_set_2d_double)
// Parameter: draw_type (0 Central, 1 Hierarchical; also while running)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "kernel/patch/counted.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"

namespace Qev {

class CCentroidsToLines final : public CImagingBlock {
public:
    enum EDrawType : std::int32_t { kCentral = 0, kHierarchical = 1 };

    explicit CCentroidsToLines(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Add(const char* label, double x1, double y1, double x2, double y2);
    void DrawCentral();
    void DrawHierarchical();

    IInt* m_drawType = nullptr;
    ILabelledSet* m_input = nullptr;
    ILabelledSet* m_output = nullptr;
    counted<IGraphicLine2DDouble> m_line;
};

}  // namespace Qev
