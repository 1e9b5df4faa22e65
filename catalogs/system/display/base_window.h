#pragma once
// The blocks that hold a lab window: one object that is both the window
// (first base) and the block (second base), so that the block's hooks and the
// window's operations call each other directly.
//
// CBaseWindow<W>: the window is the off-screen drawing engine of the block's
// owner-drawn area in the kernel's block display window. The display reports
// its size (the window's OnSize), hands its window over (the derived block
// re-creates the back buffer) and asks for drawing: the window draws into its
// back buffer, which is stretched from the source rectangle onto the
// destination. A loaded signature that still holds the parameters of the
// older window-based displays gets a warning naming them.
//
// CBaseWindowOld<W>: the window lives in a top-level window of its own,
// placed and titled by the parameters below, which follow the user's moves
// and resizes while it is open.
//
// Parameters of CBaseWindowOld: prm_posx "PosX", prm_posy "PosY" (int, 100),
//             prm_sizex "SizeX", prm_sizey "SizeY" (int, 400), caption
//             "Caption" (string, empty); design and run time.
#include <cstdint>
#include <string>

#include "catalogs/system/display/outdated_parameters.h"
#include "common/drawing/image_canvas.h"
#include "common/windows/backend_module.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

inline constexpr const char* kWindowPosX = "prm_posx";
inline constexpr const char* kWindowPosY = "prm_posy";
inline constexpr const char* kWindowSizeX = "prm_sizex";
inline constexpr const char* kWindowSizeY = "prm_sizey";
inline constexpr const char* kWindowCaption = "caption";

template <class W>
class CBaseWindow : public W, public CCatalogBlock {
public:
    static constexpr std::int32_t kInitialDocumentWidth = 100;
    static constexpr std::int32_t kInitialDocumentHeight = 75;

    explicit CBaseWindow(const OBJECT_CREATIONCTX* context) : W(), CCatalogBlock(context) { m_ownerDrawn = true; }
    ~CBaseWindow() override = default;

    void OnOwnerDrawnAreaSize(std::int32_t width, std::int32_t height) override { this->OnSize(width, height); }
    bool InvalidateDrawingResources(std::int32_t window) override
    {
        CCatalogBlock::InvalidateDrawingResources(window);
        return true;
    }
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t) override
    {
        if (!canvas)
            return;
        this->W::m_front = 1 - this->W::m_front;
        this->Draw();
        if (tqc::draw::CTQImageCanvas* buffer = this->BufferCanvas())
            buffer->flush();
        const tqc::draw::ImageView view = this->BufferView();
        if (!view.valid())
            return;
        const tqc::draw::RectI from{static_cast<int>(source.x), static_cast<int>(source.y),
                                    static_cast<int>(source.x + source.width),
                                    static_cast<int>(source.y + source.height)};
        canvas->blit(view, from, destination);
    }

    // The window's size is the client size of the display area.
    void OnSize(int width, int height) override
    {
        this->SetClientSize(width, height);
        W::OnSize(width, height);
    }

    // Run-time moves and sizes of a window of its own; false for the ids it
    // does not handle and outside a run.
    virtual bool OnParameterChanged(const std::string& id)
    {
        if (!IsRunning())
            return false;
        if (id == kWindowSizeX || id == kWindowSizeY) {
            this->Resize(this->ClientWidth(), this->ClientHeight());
            return true;
        }
        if (id == kWindowPosX || id == kWindowPosY) {
            this->Move(this->WindowX(), this->WindowY());
            return true;
        }
        return false;
    }

protected:
    void InitSignature() override { m_documentSize = {kInitialDocumentWidth, kInitialDocumentHeight}; }
    void CheckSignature() override { ReportOutdatedParameters(); }
    bool OnInit() override { return this->Reset(); }
    void OnDone() override { this->ClearData(); }

    void ReportOutdatedParameters()
    {
        const std::string warning =
            OutdatedDisplayParametersWarning([this](const char* id) { return FindParameterSignature(id) != nullptr; });
        if (!warning.empty())
            NotifyWarning("%s", warning.c_str());
    }
    void SetDocumentSize(std::int32_t width, std::int32_t height) { m_documentSize = {width, height}; }
    void FireOwnerDrawnAreaChanged()
    {
        if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
            events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
    }
    void FireDocumentSizeChanged()
    {
        if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
            events->FireDocumentSizeChanged(this);
    }
};

template <class W>
class CBaseWindowOld : public W, public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultX = 100;
    static constexpr std::int32_t kDefaultY = 100;
    static constexpr std::int32_t kDefaultWidth = 400;
    static constexpr std::int32_t kDefaultHeight = 400;

    explicit CBaseWindowOld(const OBJECT_CREATIONCTX* context) : W(), CCatalogBlock(context) {}
    ~CBaseWindowOld() override
    {
        m_posX = m_posY = m_sizeX = m_sizeY = nullptr;
        m_caption = nullptr;
    }

    // The window moved or was sized by the user: the parameters follow.
    void OnMove(int x, int y) override
    {
        m_x = x;
        m_y = y;
        Follow(kWindowPosX, m_posX, x);
        Follow(kWindowPosY, m_posY, y);
    }
    void OnSize(int width, int height) override
    {
        m_width = width;
        m_height = height;
        Follow(kWindowSizeX, m_sizeX, width);
        Follow(kWindowSizeY, m_sizeY, height);
    }
    void OnClose() override { this->Show(W::kHide); }

    // Run-time placement and title; false for the ids it does not handle and
    // outside a run.
    virtual bool OnParameterChanged(const std::string& id)
    {
        if (!IsRunning() || !m_posX)
            return false;
        if (id == kWindowCaption) {
            this->SetTitle(m_caption->GetValue());
            return true;
        }
        if (id == kWindowSizeX || id == kWindowSizeY) {
            m_width = m_sizeX->GetValue();
            m_height = m_sizeY->GetValue();
            this->Resize(m_width, m_height);
            return true;
        }
        if (id == kWindowPosX || id == kWindowPosY) {
            m_x = m_posX->GetValue();
            m_y = m_posY->GetValue();
            this->Move(m_x, m_y);
            return true;
        }
        return false;
    }

protected:
    void InitSignature() override
    {
        m_posX = RegisterIntParameter(
            pin_info(kWindowPosX).name("PosX").description("horizontal position of the window"), m_x);
        m_posY = RegisterIntParameter(
            pin_info(kWindowPosY).name("PosY").description("vertical position of the window"), m_y);
        m_sizeX = RegisterIntParameter(
            pin_info(kWindowSizeX).name("SizeX").description("horizontal size of the window"), m_width);
        m_sizeY = RegisterIntParameter(
            pin_info(kWindowSizeY).name("SizeY").description("vertical size of the window"), m_height);
        m_caption = RegisterStringParameter(pin_info(kWindowCaption).name("Caption").description("Caption"), "");
    }
    void DoneSignature() override
    {
        m_posX = m_posY = m_sizeX = m_sizeY = nullptr;
        m_caption = nullptr;
    }
    void CheckSignature() override
    {
        m_posX = GetParameterDatatype<IInt>(kWindowPosX);
        m_posY = GetParameterDatatype<IInt>(kWindowPosY);
        m_sizeX = GetParameterDatatype<IInt>(kWindowSizeX);
        m_sizeY = GetParameterDatatype<IInt>(kWindowSizeY);
        m_caption = GetParameterDatatype<IString>(kWindowCaption);
    }
    // Opens the window shown, where and as large as the parameters say, on
    // the window backend that the host runs (none without one: no window).
    bool OnInit() override
    {
        if (!this->Backend())
            this->SetBackend(tqc::windows::ProcessWindowBackend());
        m_x = m_posX->GetValue();
        m_y = m_posY->GetValue();
        m_width = m_sizeX->GetValue();
        m_height = m_sizeY->GetValue();
        this->SetTitle(m_caption->GetValue());
        this->SetPlacement(m_x, m_y, m_width, m_height);
        this->Reset();
        this->Create(W::kShow);
        return true;
    }

    // The window's position and size as the block knows them.
    std::int32_t m_x = kDefaultX;
    std::int32_t m_y = kDefaultY;
    std::int32_t m_width = kDefaultWidth;
    std::int32_t m_height = kDefaultHeight;
    IInt* m_posX = nullptr;
    IInt* m_posY = nullptr;
    IInt* m_sizeX = nullptr;
    IInt* m_sizeY = nullptr;
    IString* m_caption = nullptr;

private:
    void Follow(const char* id, IInt* parameter, std::int32_t value)
    {
        if (!parameter)
            return;
        parameter->SetValue(value);
        NotifyParameterValueChanged(id, parameter);
    }
};

}  // namespace Qev
