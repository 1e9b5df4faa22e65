#pragma once
// A graph kind K shown in the block's display window: the window paints it
// on its own thread through the block's owner-drawn hooks, and the block asks
// for a repaint after every Execute. The window's document is the model's
// canvas (352 x 288).
//
// Parameter: double_buffering "Double Buffering" (bool, true), declared
//            before the kind's pins
#include <cmath>
#include <mutex>
#include <string>

#include "catalogs/graphs/graph_block.h"
#include "common/graphics/truncation.h"
#include "qev/IKernelEventDispatcher.h"

namespace Qev {

namespace graph_display {
inline constexpr const char* kDoubleBuffering = "double_buffering";

// A window's area in whole pixels.
inline GraphArea AreaOf(const BlockRect& rect)
{
    return {detail::TruncateToInt32(std::lround(rect.x)), detail::TruncateToInt32(std::lround(rect.y)),
            detail::TruncateToInt32(std::lround(rect.width)), detail::TruncateToInt32(std::lround(rect.height))};
}
}  // namespace graph_display

template <class K>
class CGraphDisplay : public K {
public:
    explicit CGraphDisplay(const OBJECT_CREATIONCTX* context) : K(context) { this->m_ownerDrawn = true; }

    bool IsOwnerDrawn() override { return true; }
    // Read without the lock: no graph block changes the canvas size.
    SIZE GetDocumentSize() override
    {
        return {this->m_graph_info->GetCanvasWidth(), this->m_graph_info->GetCanvasHeight()};
    }
    bool InvalidateDrawingResources(std::int32_t value) override
    {
        K::InvalidateDrawingResources(value);
        const std::lock_guard lock(this->m_mutex);
        this->m_renderer = std::make_unique<CGraphRenderer>(*this->m_graph_info);
        return true;
    }
    // Draws nothing before the window has made its drawing resources, or
    // after it has let them go.
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t orientation) override
    {
        const std::lock_guard lock(this->m_mutex);
        if (this->m_renderer)
            this->m_renderer->Render(canvas, graph_display::AreaOf(source), graph_display::AreaOf(destination),
                                     orientation);
    }
    bool ReleaseDrawingResources() override
    {
        {
            const std::lock_guard lock(this->m_mutex);
            this->m_renderer.reset();
        }
        return K::ReleaseDrawingResources();
    }

protected:
    void InitSignature() override
    {
        m_double_buffering.reset(this->RegisterBoolParameter(
            pin_info(graph_display::kDoubleBuffering)
                .name("Double Buffering")
                .description(
                    "Render the graph using a back buffer to avoid flickering, paying a slight performance cost"),
            true));
        OnChangedParameter(graph_display::kDoubleBuffering);
        K::InitSignature();
    }
    void CheckSignature() override
    {
        K::CheckSignature();
        m_double_buffering.reset(this->template GetParameterDatatype<IBool>(graph_display::kDoubleBuffering));
        OnChangedParameter(graph_display::kDoubleBuffering);
    }
    void DoneSignature() override
    {
        K::DoneSignature();
        m_double_buffering.reset();
    }
    void OnChangedParameter(const std::string& id) override
    {
        if (id != graph_display::kDoubleBuffering) {
            K::OnChangedParameter(id);
            return;
        }
        // The renderer reads the switch at each render.
        const std::lock_guard lock(this->m_mutex);
        if (m_double_buffering)
            this->m_graph_info->SetDoubleBuffering(m_double_buffering->GetValue());
    }
    bool OnExecute() override
    {
        const bool executed = K::OnExecute();
        if (executed)
            if (auto* events = dynamic_cast<IKernelEventDispatcher*>(this->GetEventDispatcher()))
                events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
        return executed;
    }

private:
    counted<IBool> m_double_buffering;
};

}  // namespace Qev
