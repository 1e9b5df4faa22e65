#pragma once
// ContractionIndex ("ContractionIndex"): how contracted a silhouette blob is.
//
// Input:   InputBlob (base blob2d; activates)
// Outputs, each present while its switch is on (all kernel double):
//   OutputIndex          the blob's area over its bounding rectangle's area
//   OutputIndexMinHeight the smallest normalised rectangle height since the
//                        last reset over the current one
//   OutputIndexMinWidth  the same for the width
//   OutputIndexEcc       the eccentricity of the blob's equivalent ellipse
// Parameters: ComputeBlobCI (default on), ComputeMinHeightRectRatio,
//   ComputeMinWidthRectRatio, ComputeEllipseEccentricity (off; design time;
//   the last one on cannot be switched off), Reset (trigger, enabled while
//   the last change of the two minimum switches turned one on).
//
// A rectangle without area gives no index for that blob; a zero normalised
// width or height leaves its ratio as it was. Either posts one Debug message
// per run.
#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/library/streaming_min.h"

namespace Qev {

class CContractionIndexImpl final : public CGestureProcessingBlock {
public:
    explicit CContractionIndexImpl(const OBJECT_CREATIONCTX* context);

    // The minima have no delay and no timeout.
    static constexpr int kMinimumDelay = -1;
    static constexpr int kMinimumTimeout = -1;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeSwitches();
    void DeclareOutput(const std::string& id);

    IBlob2D* m_blob = nullptr;
    IDouble* m_index = nullptr;
    IDouble* m_minHeight = nullptr;
    IDouble* m_minWidth = nullptr;
    IDouble* m_eccentricity = nullptr;
    IBool* m_computeIndex = nullptr;
    IBool* m_computeMinHeight = nullptr;
    IBool* m_computeMinWidth = nullptr;
    IBool* m_computeEccentricity = nullptr;
    KRLibs::CKRStreamingMin_T<double> m_widthMinimum{kMinimumDelay, kMinimumTimeout};
    KRLibs::CKRStreamingMin_T<double> m_heightMinimum{kMinimumDelay, kMinimumTimeout};
    bool m_emptyRectangleTold = false;
};

}  // namespace Qev
