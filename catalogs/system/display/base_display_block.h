#pragma once
// The base of the image display blocks: one image input whose frames are
// shown in the block's owner-drawn area, either at once or, through a queue
// sorted by presentation time, when the clock reaches their time. A derived
// block brings the pixels: its DrawOwnerDrawnArea calls PrepareDrawing and
// draws the current image.
//
// Input:      InputImage "Image" (base image; read-write: its frames are
//             taken over by swapping contents; GetInputImageId names it)
// Parameters: QueueAlgo "Presentation time" (0 ignore, 1 respect; 0)
//             QueueMaxSize "Queue max size" (int, 25)
//             QueuePurge "Purge queue" (trigger)
//             ParamOutputQueueStatus "Output queue status" (bool, false;
//             design time)
//             ParamOutputMouseMode "Mouse handling" (0 none, 1 position, 2
//             click position, 3 selection rectangle; design time)
//             with mouse handling: ParamOutputMouseDT "Mouse output datatype"
//             (design time), MirrorX, MirrorY (bool)
// Outputs:    with queue status: OutputDroppedImagesCounter,
//             OutputQueuedImagesCounter (int); with mouse handling, by the
//             output kind: OutputMouseX and OutputMouseY (0 int, 1 double) or
//             OutputMouse (2 point int, 3 point double, 4 rectangle int, 5
//             rectangle double)
//
// Image buffers circulate without copies: free pool -> pending -> queue ->
// current -> free pool when the presentation time is respected; pending <->
// current by swapping when it is not. Execute runs on an engine thread, the
// drawing and the mouse events on the display window's thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/display/sorted_queue.h"
#include "qev/BaseValueTypes.h"
#include "qev/IClock.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CBaseDisplayBlock : public CCatalogBlock {
public:
    // Presentation-time modes and mouse modes (the values of QueueAlgo and
    // ParamOutputMouseMode).
    enum : std::int32_t { kIgnoreTime = 0, kRespectTime = 1 };
    enum : std::int32_t { kMouseNone = 0, kMousePosition = 1, kMouseClick = 2, kMouseSelection = 3 };
    // Mouse output kinds: X and Y as ints or doubles, a point, a rectangle.
    enum : std::int32_t {
        kMouseXYInt = 0,
        kMouseXYDouble = 1,
        kMousePointInt = 2,
        kMousePointDouble = 3,
        kMouseRectangleInt = 4,
        kMouseRectangleDouble = 5,
    };
    // Mouse event flags of the display window.
    enum : std::int32_t { kButtonDown = 0x100, kButtonUp = 0x200, kPointerMoved = 0x400 };

    static constexpr std::int32_t kDefaultQueueMaxSize = 25;
    // How far ahead of now a frame may lie and still be shown now: 10 us.
    static constexpr TIME kQueueTolerance = 100;
    static constexpr int kInitialDocumentWidth = 100;
    static constexpr int kInitialDocumentHeight = 75;

    explicit CBaseDisplayBlock(const OBJECT_CREATIONCTX* context);
    ~CBaseDisplayBlock() override;

    void OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags) override;

    virtual const char* GetInputImageId() const { return "InputImage"; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    virtual void DeclareOptionalPins();
    virtual void BindOptionalPins();
    virtual void RemoveOptionalPins();

    // The drawing preparation: makes the frame for now current and records
    // its region of interest and the rectangles. The lock returned keeps the
    // current image and the frame region as they are while it is held; Done
    // waits for it.
    std::unique_lock<std::mutex> PrepareDrawing(const BlockRect& source, const BlockRect& destination);

    // While a PrepareDrawing lock is held: the image to show (may be empty)
    // and its region of interest.
    IImage* CurrentImage() const { return m_current.get(); }
    const ROI_2D_INT& FrameRegion() const { return m_frameRegion; }
    // The input image's size at Init.
    std::int32_t ImageWidth() const { return m_width; }
    std::int32_t ImageHeight() const { return m_height; }
    IImage* InputImage() const { return m_inputImage; }
    // The input's id, "InputImage" when it was found empty.
    const std::string& InputID();

    std::string m_inputID = "InputImage";

private:
    void BindFixedParameters();
    void BindMouseOutputs();
    void ReleaseImages();
    void WriteMouseOutputs();
    counted<IImage> NewImageLikeInput();
    TIME DrawingNow() const;

    IImage* m_inputImage = nullptr;
    TIME m_inputSeen = 0;

    IInt* m_queueAlgo = nullptr;
    IInt* m_queueMaxSize = nullptr;
    IDatatype* m_queuePurge = nullptr;
    IBool* m_queueStatusParameter = nullptr;
    IInt* m_mouseModeParameter = nullptr;
    IInt* m_mouseKindParameter = nullptr;
    IBool* m_mirrorX = nullptr;
    IBool* m_mirrorY = nullptr;

    IInt* m_droppedCounter = nullptr;
    IInt* m_queuedCounter = nullptr;
    IDatatype* m_mouseX = nullptr;
    IDatatype* m_mouseY = nullptr;
    IDatatype* m_mouse = nullptr;

    std::atomic<std::int32_t> m_queueMode{kIgnoreTime};
    std::atomic<bool> m_purgeRequest{false};
    bool m_queueStatus = false;
    std::int32_t m_mouseMode = kMouseNone;
    std::int32_t m_mouseKind = kMouseXYInt;
    // The mirrors' values while their parameters are re-declared.
    bool m_mirrorXValue = false;
    bool m_mirrorYValue = false;
    std::atomic<bool> m_mouseEventPending{false};
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // The points, written by the mouse handler and read by Execute.
    std::mutex m_mouseLock;
    double m_first[2] = {0.0, 0.0};
    double m_second[2] = {0.0, 0.0};
    ROI_2D_INT m_frameRegion;
    BlockRect m_lastSource;
    BlockRect m_lastDestination;
    std::atomic<std::int32_t> m_extracted{0};

    std::mutex m_poolLock;
    std::vector<counted<IImage>> m_pool;
    std::unique_ptr<CSortedQueue> m_queue;
    // The drawing side: the current image, the frame region, the clock the
    // drawing reads; taken by PrepareDrawing, the mouse handler, Init and Done.
    std::mutex m_frameLock;
    counted<IImage> m_current;
    IClock* m_drawingClock = nullptr;
    std::mutex m_pendingLock;
    counted<IImage> m_pending;
    bool m_newImagePending = false;
};

}  // namespace Qev
