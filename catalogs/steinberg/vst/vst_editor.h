#pragma once
// A plug-in's editor in a window of the window layer: a window docked on
// the parent the host gives, at the rectangle of effEditGetRect, whose
// system window id (X11) is handed to effEditOpen for the plug-in to make
// its own windows in. The window's 100 ms timer calls effEditIdle while the
// editor is open; closing stops the timer first, then effEditClose, then
// the window goes. Made, served and closed on the backend's user-interface
// thread (from another thread each call waits for it there). While it is
// open, the plug-in's file selectors are the window layer's file dialogs,
// modal over it.
#include <cstdint>
#include <memory>

#include "catalogs/steinberg/vst/vst_plugin.h"
#include "common/windows/window_backend.h"

namespace Qev::steinberg::vst {

inline constexpr int kEditorIdleMilliseconds = 100;

class VstEditorWindow final : private tqc::windows::IWindowEvents {
public:
    // Null when the plug-in has no editor (no dispatcher call then), there is
    // no parent, the platform gives no system window, or effEditOpen refuses
    // (its window is then gone again).
    static std::unique_ptr<VstEditorWindow> Open(const VstPlugin& plugin, tqc::windows::IWindowBackend& backend,
                                                 tqc::windows::NativeParent parent);
    ~VstEditorWindow();  // closes
    VstEditorWindow(const VstEditorWindow&) = delete;
    VstEditorWindow& operator=(const VstEditorWindow&) = delete;

    // Any thread: one effEditIdle soon, on the window's thread (none once
    // the editor closed), so that the editor shows a change made elsewhere.
    void RequestIdle();

    // The window for the host, and the id the plug-in was given.
    tqc::windows::NativeParent Handle() const;
    std::uintptr_t SystemWindowId() const noexcept { return m_systemId; }

private:
    VstEditorWindow(const VstPlugin& plugin, tqc::windows::IWindowBackend& backend);

    void OnPaint() override {}
    void OnMovedOrSized(const tqc::windows::RectI&, tqc::windows::SizeI) override {}
    void OnMouse(tqc::windows::MouseAction, tqc::windows::PointI, unsigned) override {}
    void OnRightButtonDown(tqc::windows::PointI, tqc::windows::PointI) override {}
    bool OnKeyDown(int) override { return false; }
    void OnClose() override {}
    void OnScroll(tqc::windows::ScrollAxis, tqc::windows::ScrollAction, int) override {}
    // One tick: effEditIdle, then the next one.
    void OnTimer() override;

    class FileDialogs;

    const VstPlugin& m_plugin;
    tqc::windows::IWindowBackend& m_backend;
    std::unique_ptr<FileDialogs> m_dialogs;
    std::unique_ptr<tqc::windows::INativeWindow> m_window;
    std::uintptr_t m_systemId = 0;
    bool m_open = false;
    // Whether the editor is open, for the idle calls posted to its thread.
    std::shared_ptr<bool> m_openForPosts = std::make_shared<bool>(false);
};

}  // namespace Qev::steinberg::vst
