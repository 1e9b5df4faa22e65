#pragma once
// A block that describes itself in a window of its own and has a window of
// custom settings, both made through the window layer on the parent its host
// gives (the host's hosted backend, which the process has loaded already). Its
// signature has one pin of each kind and parameters with an integer and a real
// domain; its class has details, notes and a category. Inputs: "in" (int).
// Outputs: "out" (int, in place of "in"). Parameters: "level" (int, [ 0, 255 ],
// run time), "gain" (double, ( 0.5, +Inf ), design time only).
#include <memory>

#include "common/drawing/color.h"
#include "common/windows/backend_module.h"
#include "sdk/catalog_block.h"

namespace window_fixture {

// The colours and sizes of the two windows.
inline constexpr tqc::draw::Rgba8 kInfoWindowColor{250, 210, 60, 255};
inline constexpr tqc::draw::Rgba8 kCustomWindowColor{70, 170, 230, 255};
inline constexpr int kInfoWindowWidth = 260;
inline constexpr int kInfoWindowHeight = 120;
inline constexpr int kCustomWindowWidth = 200;
inline constexpr int kCustomWindowHeight = 90;

class CInfoWindowBlock final : public Qev::CCatalogBlockImplBase {
public:
    explicit CInfoWindowBlock(const Qev::OBJECT_CREATIONCTX* context);
    ~CInfoWindowBlock() override;

    bool HasCustomWindow() override { return true; }
    HWND CreateCustomWindow(HWND parent) override;
    void DestroyCustomWindow() override;
    HWND CreateInfoWindow(HWND parent) override;
    void DestroyInfoWindow() override;

protected:
    void InitSignature() override;

private:
    class CPanel;
    // Null when the window cannot be made (no host backend in the process).
    HWND MakePanel(std::unique_ptr<CPanel>& panel, HWND parent, int width, int height, tqc::draw::Rgba8 color,
                   const char* text);

    tqc::windows::CTQWindowBackendModule m_backend;
    std::unique_ptr<CPanel> m_info;
    std::unique_ptr<CPanel> m_custom;
};

}  // namespace window_fixture
