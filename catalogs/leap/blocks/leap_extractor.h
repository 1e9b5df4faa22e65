#pragma once
// LeapExtractor ("leap_catalog"): the catalog's source block. It listens to
// a hand-tracking controller (extractor/hand_tracking.h), queues every frame
// the controller's thread delivers and, one frame per activation, oldest
// first, gives its counter, its time stamp and its pointables, hands and
// gestures as labelled sets of Pointable, Hand and Gesture items labelled by
// id (extractor/frame_conversion.h).
//
// Parameters (bool, true, design time), each declaring its output:
//   pointsparam   -> pointableLS (labeled_set of ("leap_catalog", "Pointable"))
//   handsparam    -> handLS      (labeled_set of ("leap_catalog", "Hand"))
//   gesturesparam -> gestureLS   (labeled_set of ("leap_catalog", "Gesture"));
//                    also enables the circle, key tap, screen tap and swipe
//                    gestures when the controller connects
// Outputs: frameID (int: the frame counter, low 32 bits), timestamp (int:
//          milliseconds since the connection), then the active sets
//
// An activation that finds no frame queued changes no output.
// The queue is a ring of kFrameQueueCapacity records: when the patch falls
// behind, the oldest frames are dropped, never the controller's thread held.
// Start fails with "Leap Motion SDK not available" when there is no
// controller (neither the simulated one, QEV_LEAP_SIMULATED=1, nor an
// adapter over the controller's own library).
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/circular_buffer.hpp>

#include "catalogs/leap/extractor/frame_conversion.h"
#include "catalogs/leap/extractor/frame_records.h"
#include "catalogs/leap/extractor/hand_tracking.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

inline constexpr std::size_t kFrameQueueCapacity = 200;

class CLeapExtractor final : public CCatalogBlock, private IHandTrackingListener {
public:
    using SourceOpener = std::unique_ptr<IHandTrackingSource> (*)();

    // The block over the source that the opener gives (none: Start fails).
    explicit CLeapExtractor(const OBJECT_CREATIONCTX* context, SourceOpener open = &OpenHandTrackingSource);
    ~CLeapExtractor() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    enum Kind : std::size_t { kPointables, kHands, kGestures, kKinds };

    // The controller's thread.
    void OnConnect(IHandTrackingSource& source) override;
    void OnFrame(FrameRecord&& frame) override;

    SourceOpener m_open;
    std::array<IBool*, kKinds> m_activations{};
    bool m_gestures = true;  // "gesturesparam" as Start found it, for the controller's thread
    IInt* m_frameID = nullptr;
    IInt* m_timestamp = nullptr;
    std::array<ILabelledSet*, kKinds> m_sets{};
    std::optional<CFrameConversion> m_conversion;
    FrameRecord m_taken;

    std::recursive_mutex m_queueLock;
    boost::circular_buffer<FrameRecord> m_queue;
    // Last, so that it goes first: no notification outlives the block.
    std::unique_ptr<IHandTrackingSource> m_source;
};

}  // namespace Qev::leap
