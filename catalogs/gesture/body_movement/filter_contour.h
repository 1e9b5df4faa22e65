#pragma once
// FilterContour ("filter_contour"): Gaussian smoothing of a closed 2D
// contour along its points.
//
// Inputs:  input_contours (kernel generic_datatype: one of the four contour
//          classes of "QevGP", told apart at Init; activates), input_blob
//          (base blob2d: its frame size is read at Init)
// Output:  output_contours (generic, re-typed at Init to the input's class)
// Parameters: window_lenght (int 1..2^20, default 3), sigma_value (double > 0,
//          default 3.0); a change while running applies from the next
//          execution.
//
// Point i of the output is the window's weighted sum of the input points
// i - n/2 .. i - n/2 + n - 1, the indices taken round the closed contour;
// the output keeps the input's point order. A contour of no more points
// than the window gives an empty output. Integer contours truncate toward
// zero. Graphic outputs take the input's stroke colour and thickness. Done
// empties the block's own output only: the input belongs to its writer.
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CFilterContour final : public CCatalogBlock {
public:
    explicit CFilterContour(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultWindowLength = 3;
    static constexpr double kDefaultSigma = 3.0;


protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IBlob2D* m_blob = nullptr;
    IInt* m_windowLength = nullptr;
    IDouble* m_sigma = nullptr;
    std::string m_classID;
    int m_kind = -1;
    std::int32_t m_frameWidth = 0;
    std::int32_t m_frameHeight = 0;
    std::vector<double> m_window;
    bool m_initialised = false;
};

}  // namespace Qev
