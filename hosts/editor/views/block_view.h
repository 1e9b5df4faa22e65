#pragma once
// The canvas object of one kernel block: its pin records and link pins, its
// signature texts, its bitmap, its display, the state it keeps in the block's
// "gui-mdi" set, and the six kernel events about the block, which reach it on
// the user-interface thread through the kernel's window-message sinks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/interaction/block_windows.h"
#include "hosts/editor/interaction/sync_pins.h"
#include "hosts/editor/properties/block_parameters.h"
#include "hosts/editor/views/draw_layers.h"
#include "hosts/editor/views/object_view.h"
#include "kernel/core/display/block_display_window.h"
#include "kernel/core/msg_event_sinks.h"
#include "qev/IBlockLayoutOperations.h"

namespace qev::editor {

class CEditorKernel;
class CLinkView;

// One pin of the block's signature.
struct PinRecord {
    enum Kind : int { kInput = 0, kOutput = 1, kParameter = 2 };
    int kind = kInput;
    std::string id;
    std::string name;
    std::string description;
    Qev::IObjectClass* datatypeClass = nullptr;
    int linkPinIndex = -1;  // -1: not shown
    bool exported = false;
};

// The block view gives its parameter items (CBlockParameters) what they need
// of it through IBlockParameterView.
class CBlockView : public CTQDrawRectOutlineObject<CTQDrawOrientableObject<CObjectView>>,
                   public IBlockParameterView,
                   public Qev::CMsgBlockSignatureChangedEventSinkImpl,
                   public Qev::CMsgParameterLayoutChangedEventSinkImpl,
                   public Qev::CMsgParameterValueChangedEventSinkImpl,
                   public Qev::CMsgParameterEnabledEventSinkImpl,
                   public Qev::CMsgBitmapChangedEventSinkImpl,
                   public Qev::CMsgComboItemsChangedEventSinkImpl {
    using Base = CTQDrawRectOutlineObject<CTQDrawOrientableObject<CObjectView>>;

 public:
    static constexpr COLORREF kSelectedOutline = RGB(255, 0, 0);
    static constexpr COLORREF kActiveOutline = RGB(0, 0, 0);
    static constexpr COLORREF kInactiveOutline = RGB(100, 100, 100);
    static constexpr COLORREF kBitmapKey = RGB(0, 128, 128);
    static constexpr COLORREF kFixedParameterPin = RGB(0x55, 0x55, 0x55);
    static constexpr double kCorner = 10;

    CBlockView();
    ~CBlockView() override;

    // Creates and initialises a block of the class and makes it the view's
    // kernel object; kernel exceptions go to the caller.
    void CreateKernelBlock(Qev::IKernelServices* services, const char* catalogId, const char* classId,
                           const std::string& fullPath);
    // CTQCastException when the kernel object is not a block.
    Qev::IBlock* KernelBlock() const;
    CBlockParameters& Parameters() noexcept { return m_params; }

    PinRecord& FindInputRecord(const std::string& id) const;
    PinRecord& FindOutputRecord(const std::string& id) const;
    PinRecord& FindParameterRecord(const std::string& id) const;
    bool IsParameterExported(const std::string& id) const { return FindParameterRecord(id).exported; }
    const std::vector<std::unique_ptr<PinRecord>>& GetInputRecords() const noexcept { return m_inputs; }
    const std::vector<std::unique_ptr<PinRecord>>& GetOutputRecords() const noexcept { return m_outputs; }
    const std::vector<std::unique_ptr<PinRecord>>& GetParameterRecords() const noexcept { return m_parameters; }
    PinRecord* RecordOf(const CTQLinkPin* pin) const;
    int GetExportedCount() const noexcept { return m_exportedCount; }
    const std::vector<std::string>& GetParameterOrder() const noexcept { return m_parameterOrder; }

    std::string GetLabel() const;
    const std::string& GetFullPath() const noexcept { return m_fullPath; }
    bool IsOwnerDrawn() const noexcept { return m_ownerDrawn; }
    bool ArePinsBuilt() const noexcept { return m_pinsBuilt; }
    bool IsRebuildPending() const noexcept { return m_params.IsRebuildPending(); }
    bool HasDisplayWindow() const noexcept { return m_hasDisplayWindow; }
    bool HasDisplay() const noexcept { return m_display != nullptr; }
    Qev::IBlockDisplayLayout* GetDisplayLayout() const noexcept { return m_displayLayout; }
    const CTQRectReal& GetBitmapArea() const noexcept { return m_bitmapArea; }
    // Where a control the body holds stands (a generator's slider), beside the bitmap.
    const CTQRectReal& GetControlArea() const noexcept { return m_controlArea; }
    const CTQRectReal& GetOwnerDrawnArea() const noexcept { return m_ownerDrawnArea; }
    const tqc::draw::CTQBitmap* GetBitmap() const noexcept { return m_bitmap ? &*m_bitmap : nullptr; }
    CSyncPin* GetSyncInPin() const noexcept { return m_syncIn; }
    CSyncPin* GetSyncOutPin() const noexcept { return m_syncOut; }
    // The block's about and custom windows (its layout says whether it has them).
    bool HasInfoWindow() const;
    bool HasCustomWindow() const;
    // Opened in the dialogs of the patch view's block windows, at the block's
    // centre, or only focused when open; 30066 when the block makes no window.
    void OpenAboutDialog();
    void OpenCustomDialog();
    void CloseAboutDialog() { m_about.Close(); }
    void CloseCustomDialog() { m_custom.Close(); }
    bool IsAboutDialogOpen() const { return m_about.IsOpen(); }
    bool IsCustomDialogOpen() const { return m_custom.IsOpen(); }
    void UpdateAboutDialogTitle();
    void UpdateCustomDialogTitle();
    // The open dialogs are shown with their canvas, hidden with it where the
    // frame shows one canvas at a time (a non-zero window mode).
    void ShowChildWindows();
    void HideChildWindows(int mdiMode);

    // Shows or hides a parameter as a link pin (nothing before the first build).
    void SetParameterExported(const std::string& id, bool exported);
    // The link pin of a parameter pin, shown first; null for another kind of pin.
    CTQLinkPin* ExportParameterPin(Qev::IPin* pin);

    // Rebuilds records, link pins and texts from the block's signature;
    // with relink the links at the pins are made again in the kernel.
    virtual void RebuildFromSignature(bool relink);
    virtual void AttachDisplay();
    virtual void DetachDisplay();
    // Moves an attached display to the owner-drawn area.
    virtual void UpdateDisplayPlacement();
    // Shows a kernel value in the parameter's property (nothing without one).
    virtual void UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value);
    virtual void DrawExtra(IDrawSurface& /*surface*/, const CTQRectReal& /*logical*/, const CTQRect& /*device*/) {}
    // Whether the body holds a control that the bitmap stands beside.
    virtual bool HasControlBesideBitmap() const { return false; }
    // The bitmap from the layout, or from the block's class without one.
    void UpdateBitmap(const Qev::IBlockLayout* layout);
    // The description texts go to the description pane when the view alone is selected.
    void ShowDescriptionIfSoleSelection();
    CTQRect GetOwnerDrawnRect() const;

    bool IsActive() const override;
    void OnAttached() override;
    void OnDetach() override;
    void OnViewActivated(int mdiMode) override { (void)mdiMode, ShowChildWindows(); }
    void OnViewDeactivated(int mdiMode) override { HideChildWindows(mdiMode); }
    void RecalcBounds() override;
    void Draw(IDrawSurface& surface) override;
    int HitTest(CTQPointReal point, int& part) const override;
    void UpdateCommands() override;
    void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set) override;
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override;
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    // A parameter's check box in the property bar: ticked exports it as a pin, unticked hides it.
    void OnPropertySelect(const CTQProperty* property) override;
    void SaveGuiState() override;
    void LoadGuiState() override;
    void GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText) override;
    // The block's tip (30116), or over one of its link pins the pin's (30117).
    bool GetToolTip(CTQPointReal point, int hitCode, int part, CTQString& text) const override;

    // The kernel's events, on the user-interface thread.
    void HandleBlockSignatureChanged(const Qev::IObject* source,
                                     Qev::counted_ref<const Qev::IBlockSignature> signature) override;
    void HandleParameterLayoutChanged(const Qev::IObject* source, std::string parameterID,
                                      Qev::counted_ref<const Qev::IDatatypeLayout> layout) override;
    void HandleParameterValueChanged(const Qev::IObject* source,
                                     Qev::counted_ref<const Qev::IParameterPinSignature> parameter,
                                     Qev::counted_ref<const Qev::IDatatype> value) override;
    void HandleParameterEnabled(const Qev::IObject* source, std::string parameterID, bool enabled) override;
    void HandleBitmapChanged(const Qev::IObject* source, Qev::counted_ref<const Qev::IBlockLayout> layout) override;
    void HandleComboItemsChanged(const Qev::IObject* source, std::string parameterID,
                                 Qev::counted_ref<const Qev::IDatatypeLayout> layout) override;
    // IBlockParameterView
    CTQDrawObject& GetDrawObject() override { return *this; }
    Qev::IBlock* GetBlock() override { return KernelBlock(); }
    Qev::IPatch* GetPatch() override;
    Qev::IKernelServices* GetKernelServices() override;
    CConsole& GetConsole() override;
    bool IsPatchRunning() const override;
    void QueueParameterUpdate(CTQProperty* property, Qev::counted_ref<const Qev::IDatatype> value) override;
    void Refresh() override;
    bool IsOrientationProperty(const CTQProperty* property) const override;
    bool IsSizeProperty(const CTQProperty* property) const override;
    bool IsLoadingGuiState() const override { return CObjectView::IsLoadingGuiState(); }
    // A turn between the axes turns the body about its centre.
    void OnOrientationChanged(int previous, int current) override;
    void OnLabelChanged(const std::string& label) override;
    bool SetSyncPinVisible(bool syncIn, bool visible) override;
    bool IsOnCanvas() const override;
    CTQDrawAction_LinkMgmt* GetReplayedExportAction() override;
    void PostRebuild(CTQDrawAction_LinkMgmt* pendingExportAction) override;
    void PassChangeOn(CTQProperty* property, const CTQValue& previous) override;

    bool AreSinksRegistered() const noexcept { return m_registered; }
    // How many block views have their sinks registered with a dispatcher now.
    static int RegisteredViewCount() noexcept;

 protected:
    void SetOwnerDrawn(bool ownerDrawn) noexcept { m_ownerDrawn = ownerDrawn; }
    // The geometry keeps the size the user gives, which stays editable.
    void SetKeepSize(bool keepSize) noexcept { m_keepSize = keepSize; }

 private:
    using RecordList = std::vector<std::unique_ptr<PinRecord>>;
    struct RecordedLink {
        CLinkView* link;
        std::string id;
    };
    static PinRecord& FindRecord(const RecordList& records, const std::string& id);
    void ClearForRebuild();
    void RegisterSinks();
    void UnregisterSinks();
    // Removes a link view from the canvas and deletes it.
    void DropLink(CLinkView* link);
    COLORREF OutlineColor() const;
    void SwapSizeDomains();
    void OpenDialog(CBlockWindowState& state);

    CTQRectReal m_bitmapArea{};
    CTQRectReal m_controlArea{};
    CTQRectReal m_ownerDrawnArea{};
    bool m_hasDisplayWindow = true;
    std::string m_fullPath;
    RecordList m_inputs;
    RecordList m_outputs;
    RecordList m_parameters;
    std::map<const CTQLinkPin*, PinRecord*> m_pinMap;
    int m_exportedCount = 0;
    std::vector<std::string> m_exportedIds;
    // The stored size refused while loading, said with the size used.
    std::string m_refusedSize;
    std::vector<std::string> m_parameterOrder;
    std::optional<tqc::draw::CTQBitmap> m_bitmap;
    std::optional<tqc::draw::CTQBitmap> m_rotated;
    CTQProperty_String m_class;
    CTQProperty_String m_catalog;
    CTQProperty_String m_label;
    bool m_pinsBuilt = false;
    CTQDrawAction_LinkMgmt* m_pendingExport = nullptr;
    bool m_ownerDrawn = false;
    bool m_keepSize = false;
    CBlockWindowState m_about{BlockWindowKind::About};
    CBlockWindowState m_custom{BlockWindowKind::Custom};
    CTQDrawCommand m_locate;
    CTQProperty_Boolean m_showSyncIn;
    CSyncPin* m_syncIn = nullptr;
    CTQProperty_Boolean m_showSyncOut;
    CSyncPin* m_syncOut = nullptr;
    Qev::IBlockDisplayLayout* m_displayLayout = nullptr;
    std::shared_ptr<Qev::block_display_window> m_display;
    bool m_registered = false;
    Qev::IKernelEventDispatcher* m_dispatcher = nullptr;
    CEditorKernel* m_kernel = nullptr;
    int m_orientation = 1;
    CBlockParameters m_params{*this};
};

}  // namespace qev::editor
