#pragma once
// QuantityOfMotion ("mhi"): the motion history of a stream of silhouettes
// (non-zero pixels belong to the silhouette) and the quantity of motion, the
// share of the silhouette's area that moved recently.
//
// Input:      input_video_stream "Input stream" (image: BW, 8-bit, 16-bit
//             unsigned or float)
// Outputs:    output_mhi "Output stream" (image), output_motion "Quantity of
//             motion" (double); written only when one of them is linked
// Parameters: realtime-mode (false: the history counts frames), duration
//             (0.2 s, the history length in realtime mode), frame-history (4,
//             the history length in frames), keep-colormodel (true; design
//             time only), diff-mode (true: the current silhouette subtracted),
//             integration-mode (true; design time only), wnd-size (4, the
//             frames that the integration sums), apply-median (true, 5 x 5
//             median of the integration's result; design time only)
//
// Integration mode sums the last wnd-size silhouettes. Timestamp history
// gives each silhouette pixel the current timestamp and clears pixels older
// than the history length. Timestamps count from 1 at the first frame after
// Init (frames, or milliseconds of the inputs' creation times since that
// frame) and are kept in double precision: only the history image holds them
// as floats, so that neither hours of clock time nor millions of frames wear
// out their resolution.
#include <cstdint>
#include <deque>
#include <optional>

#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CMHI final : public CCatalogBlock {
public:
    explicit CMHI(const OBJECT_CREATIONCTX* context);
    ~CMHI() override;

    static constexpr bool kDefaultRealtimeMode = false;
    static constexpr TIME kDefaultDuration = 2000000;  // 0.2 s
    static constexpr std::int32_t kDefaultFrameHistory = 4;
    static constexpr bool kDefaultKeepColorModel = true;
    static constexpr bool kDefaultDiffMode = true;
    static constexpr bool kDefaultIntegrationMode = true;
    static constexpr std::int32_t kDefaultWindowSize = 4;
    static constexpr bool kDefaultApplyMedian = true;
    // The normalised range of the pixels that count as moving.
    static constexpr double kMotionLower = 0.004;
    static constexpr double kMotionUpper = 1.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    void Integrate();
    // The history updated with the silhouette; the normalisation factor of
    // the quantity of motion.
    double UpdateHistory();
    void WriteQuantityOfMotion(double factor);

    IBool* m_realtimeMode = nullptr;
    ITime* m_duration = nullptr;
    IInt* m_frameHistory = nullptr;
    IBool* m_keepColorModel = nullptr;
    IBool* m_diffMode = nullptr;
    IBool* m_integrationMode = nullptr;
    IInt* m_windowSize = nullptr;
    IBool* m_applyMedian = nullptr;
    IOutputPinSignature* m_mhiPin = nullptr;
    IOutputPinSignature* m_motionPin = nullptr;

    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    IDouble* m_motion = nullptr;
    counted<IImage> m_history;
    counted<IImage> m_conversion;
    counted<IImage> m_sum;
    std::deque<counted<IDatatype>> m_window;
    // The frame counter of the frame history, and the creation time of the
    // first frame of the realtime history.
    double m_frame = 1.0;
    std::optional<TIME> m_firstCreation;
};

}  // namespace Qev
