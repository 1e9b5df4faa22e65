#pragma once
// ImageMatrixGraph ("DrawTable"): draws the channels of a double matrix as a
// strip chart (strip_chart.h) over the image passing through. The shorter
// matrix dimension gives the channels (columns when the matrix has more rows
// than columns), the longer one their samples; each trace is scaled between
// its channel's own minimum and maximum (a constant channel is a flat line
// through the strip's middle row).
//
// Inputs:     InputImage "Image" (image; required, read-write): the background
//             InputData00 "Table" (double matrix; required)
// Output:     OutputImage "Output" (image): the background's format and size
// Parameters: FontAxis "Font Axis" (font; kept, the texts use Arial 10 px)
//             Label "Label" (bool, true): captions and scales
#include "catalogs/base/display/strip_chart.h"

namespace Qev {

class CDrawTableImpl final : public base::CStripChartBlock {
public:
    explicit CDrawTableImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_table = nullptr;
};

}  // namespace Qev
