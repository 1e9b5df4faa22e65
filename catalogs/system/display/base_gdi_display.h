#pragma once
// The base of the owner-drawn display blocks that draw their document with
// the canvas calls: optional double buffering through a back buffer of the
// destination's size, copied to the block canvas in one blit. A derived block
// draws in DrawContent.
//
// Parameter: double_buffering "double buffering" (bool, false; design and run
//            time)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CBaseGdiDisplay : public CCatalogBlock {
public:
    static constexpr int kInitialDocumentWidth = 100;
    static constexpr int kInitialDocumentHeight = 75;
    static constexpr bool kDefaultDoubleBuffering = false;

    explicit CBaseGdiDisplay(const OBJECT_CREATIONCTX* context);
    ~CBaseGdiDisplay() override;

    bool InvalidateDrawingResources(std::int32_t window) override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t areaIndex) override;
    bool ReleaseDrawingResources() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;

    // Draws the source rectangle of the document (document units) into the
    // destination rectangle (device pixels) of the canvas.
    virtual void DrawContent(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                             std::int32_t areaIndex) = 0;

    // The double-buffering parameter's value; null outside the signature.
    IBool* m_doubleBuffering = nullptr;

private:
    void ReleaseBackBuffer();
    bool PrepareBackBuffer(const BlockRect& destination);

    IParameterPinSignature* m_doubleBufferingSignature = nullptr;
    std::vector<std::uint8_t> m_backPixels;
    std::unique_ptr<tqc::draw::CTQImageCanvas> m_back;
    std::int32_t m_backWidth = 0;
    std::int32_t m_backHeight = 0;
    // The display window set the drawing up (it hands its handle over).
    bool m_window = false;
};

}  // namespace Qev
