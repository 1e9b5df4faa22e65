#pragma once
// The window of one display block: floating, docked or full screen, scaling,
// scrolling and drawing the block's document through the window layer, with
// the context-menu commands, throttled refresh, and every display setting kept
// in step with the block's kernel display parameters.
//
// All of it runs on the user-interface thread of the manager's backend: the
// window's events come there, and the event sinks attach to that thread so the
// block's events are handled there too.
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/counted_ref.h"
#include "kernel/core/display/display_model.h"
#include "kernel/core/msg_event_sinks.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOpenGLDisplayLayout.h"

namespace Qev {

class block_display_manager;

// Where a docking host puts a docked window, at which zoom and turned how far.
struct DockedPlacement {
    RectI rect;
    double hostZoom = 1.0;
    int rotation = 0;  // quarter turns, 0 to 3
};

// Context-menu command ids.
enum : int {
    DISPLAY_COMMAND_TITLE_VISIBLE = 100,
    DISPLAY_COMMAND_KEEP_ASPECT = 101,
    DISPLAY_COMMAND_DOCKED = 102,
    DISPLAY_COMMAND_FULL_SCREEN = 103,
    DISPLAY_COMMAND_ZOOM_FIRST = 104,  // 104 to 111: 25% to 800%
    DISPLAY_COMMAND_REFRESH_FIRST = 112,  // 112 to 114: refresh-rate modes 0 to 2
    DISPLAY_COMMAND_FIT_FIRST = 115,  // 115 to 118: fit modes 0 to 3
};

class block_display_window : public CMsgParameterValueChangedEventSinkImpl,
                             public CMsgBitmapChangedEventSinkImpl,
                             public CMsgOwnerDrawnAreaChangedEventSinkImpl,
                             public CMsgDocumentSizeChangedEventSinkImpl {
public:
    // Throws std::runtime_error for a block without a display layout.
    block_display_window(block_display_manager& manager, IBlock* block);
    ~block_display_window() override;

    // Reads the display parameters, makes the window and starts listening to
    // the block's events. On the user-interface thread.
    void Create(const DockedPlacement* docked = nullptr);
    // Stops listening and destroys the window.
    void Destroy();

    // For a docking host.
    RectI GetDockedRect() const { return m_dockedRect; }
    void SetDockedRect(const RectI& rect);
    double GetHostZoom() const { return m_hostZoom; }
    void SetHostZoom(double zoom);
    int GetRotation() const { return m_rotation; }
    void SetRotation(int rotation);
    void SetDockedPlacement(const DockedPlacement& placement);

    // The effect of a context-menu command.
    void RunCommand(int command);
    // The context menu as it stands now.
    std::vector<tqc::windows::MenuItem> ContextMenu() const;

    void HandleParameterValueChanged(const IObject* source, counted_ref<const IParameterPinSignature> parameter,
                                     counted_ref<const IDatatype> value) override;
    void HandleBitmapChanged(const IObject* source, counted_ref<const IBlockLayout> layout) override;
    void HandleOwnerDrawnAreaChanged(const IObject* source) override;
    void HandleDocumentSizeChanged(const IObject* source) override;

    // What the window stands at now (for hosts and tests).
    IBlock* Block() const { return m_block.get(); }
    tqc::windows::INativeWindow* NativeWindow() const;
    const LayoutResult& Layout() const { return m_layout; }
    double Zoom() const { return m_zoom; }
    int FitModeValue() const { return m_fitMode; }
    bool IsFullScreen() const;
    bool IsFloating() const;
    bool IsDocked() const;
    RectI FloatingRect() const { return m_floatingRect; }
    TIME RefreshIntervalValue() const { return m_refreshInterval; }

private:
    class CEventRelay;
    struct NativeHandle;

    // Window events, relayed from the current native window.
    void OnPaint();
    void OnMovedOrSized(const RectI& window, tqc::windows::SizeI client);
    void OnMouse(tqc::windows::MouseAction action, tqc::windows::PointI client, unsigned keyState);
    void OnRightButtonDown(tqc::windows::PointI screen);
    bool OnKeyDown(int key);
    void OnClose();
    void OnScroll(tqc::windows::ScrollAxis axis, tqc::windows::ScrollAction action, int trackPos);
    void OnTimer();

    void ReadParameters();
    void ReadRefreshSettings(bool withMode);
    // Makes the window again for the active, docked and full-screen state.
    void Recreate();
    void DestroyNative();
    void PlaceByMode(LayoutReason reason);
    void PlaceDocked(LayoutReason reason);
    void PlaceFloating(LayoutReason reason);
    void PlaceFullScreen(LayoutReason reason);
    void Place(const RectI& rect, bool topmost, LayoutReason reason);
    void LayOut(LayoutReason reason, bool nested = false);
    void ApplyScrollPosition(tqc::windows::ScrollAxis axis);
    void ApplyTitleBar();
    // The small icon of a floating window from the block's bitmap.
    void UpdateIcon();
    void SetUpDrawing();
    void TearDownDrawing();
    void RequestRefresh();
    void DrawNow();
    void LeaveFullScreen();
    void ToggleDocked();
    RectI WorkAreaNear(const RectI& rect) const;
    int DocumentWidth() const;
    int DocumentHeight() const;
    void ReadDocument();

    // Parameter values of the block, and writes back when the window changed them.
    IDatatype* Parameter(const char* id) const;
    void WriteInt(const char* id, int value);
    void WriteBool(const char* id, bool value);
    void WriteDouble(const char* id, double value);
    void WriteValue(const char* id, const char* classID, const std::function<bool(IDatatype*)>& same,
                    const std::function<void(IDatatype*)>& set);
    void WriteRect();

    block_display_manager& m_manager;
    counted_ref<IBlock> m_block;
    IBlockDisplayLayout* m_display = nullptr;
    IBlockOpenGLDisplayLayout* m_openGL = nullptr;

    std::string m_title;
    RectI m_floatingRect;
    RectI m_dockedRect;
    bool m_docked = false;
    bool m_fullScreen = false;
    bool m_keepAspectRatio = true;
    bool m_titleVisible = true;
    int m_monitorIndex = 0;
    bool m_active = true;
    double m_horizontalScrollPos = 0.0;
    double m_verticalScrollPos = 0.0;
    int m_horizontalScrollStep = 1;
    int m_verticalScrollStep = 1;
    int m_documentWidth = 0;
    int m_documentHeight = 0;
    double m_zoom = 1.0;
    double m_hostZoom = 1.0;
    int m_rotation = 0;
    int m_refreshMode = REFRESH_UNLIMITED;
    TIME m_minInterval = 400000;
    double m_maxFrequency = 25.0;
    TIME m_refreshInterval = 0;
    TIME m_lastDrawing = 0;
    bool m_timerPending = false;
    int m_fitMode = FIT_DOCUMENT_TO_WINDOW;

    std::unique_ptr<NativeHandle> m_native;
    CParameterEchoList m_echoes;
    bool m_placing = false;
    bool m_fittingWindow = false;
    bool m_inWindowEvent = false;
    bool m_registered = false;
    LayoutResult m_layout;
    bool m_barShown[2] = {false, false};
    tqc::windows::SizeI m_clientSize;
    RectI m_userWindowRect;  // the window rectangle the client area was last laid out for
    std::optional<RectI> m_monitorRect;
};

}  // namespace Qev
