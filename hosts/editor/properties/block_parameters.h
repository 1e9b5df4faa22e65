#pragma once
// The parameters of a block view in the property bar: one property item per
// parameter of the kernel block, made from the parameter's id, datatype and
// layout; kept in step with the kernel's value, layout, combo-item and enabled
// notifications and with the run phase; and the edits of the property bar
// applied back to the block (label, sync pins, orientation, parameter values,
// triggers, a rebuild posted for later).
//
// CBlockParameters is a member of the block view and holds what the view keeps
// for its parameter items: the datatype of each item, the trigger commands,
// the choices of the datatype selectors, the four standard items and the
// applying-change and rebuild-pending marks. It reaches the view, its canvas
// and its document only through IBlockParameterView, which the block view
// implements. Everything runs on the GUI thread: the kernel's notifications
// come through the view's event sinks, which deliver them there.
//
// Items are named "Settings." followed by the parameter id, whatever their
// category; composite items (geometry) have one sub-property per component,
// named as CompositePartsOf gives them, and those names are the keys by which
// values are shown and applied.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/controls/model/property.h"
#include "hosts/editor/canvas/draw_command.h"
#include "kernel/core/counted_ref.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"
#include "qev/IPatch.h"
#include "qev/IInitInfos.h"
#include "qev/IPinSignatures.h"

class CTQDrawAction_LinkMgmt;
class CTQDrawObject;
class CTQProperty_Boolean;
class CTQProperty_Enum;
class CTQProperty_Trigger;

namespace qev::editor {

class CConsole;

// ---- Names, categories, commands, messages ----------------------------------------------

inline constexpr const char* kParameterKeyPrefix = "Settings.";
inline constexpr const char* kLabelKey = "Signature.Label";
inline constexpr const char* kSyncInVisibleKey = "DisplaySyncInVisible";
inline constexpr const char* kSyncOutVisibleKey = "DisplaySyncOutVisible";

// The trigger items' commands: ids from 42217 in entry order, in the group after
// the view's Locate command (42216, group 0x80001388), on both menus.
inline constexpr int kFirstTriggerCommand = 42217;
inline constexpr unsigned kTriggerCommandGroup = 0x80001389u;
inline constexpr unsigned kTriggerCommandFlags = 3;

// The window message that asks the patch view to rebuild a block view later
// (WM_APP + 1001; first parameter the view).
inline constexpr unsigned kRebuildBlockViewMessage = 33769;

// The editor's messages of this part.
inline constexpr unsigned kMsgAboutTitle = 30067;        // "About [%s]"
inline constexpr unsigned kMsgCustomTitle = 30068;       // "[%s] Custom Properties"
inline constexpr unsigned kMsgSetPropertyError = 30069;  // "Error setting property: %s\n"
inline constexpr unsigned kMsgSetValueError = 30107;     // "Error setting value \"%s\": %s\n"

// The block view's categories, made once with only their names.
CTQPropertyCategory& SignatureCategory();
CTQPropertyCategory& SettingsCategory();
CTQPropertyCategory& SchedulingCategory();
CTQPropertyCategory& LoggingCategory();
CTQPropertyCategory& DisplayCategory();
// "Settings", "Scheduling", "Logging" or "Display" (compared by name).
bool IsParameterCategory(const CTQPropertyCategory* category) noexcept;
// The category of a parameter: the kernel's scheduling, logging and window
// parameters have their own, the block's own parameters "Settings".
CTQPropertyCategory& CategoryOfParameter(std::string_view id);

// "Settings." followed by the id; the id back (CTQLogicException unless the
// key begins with "Settings.").
std::string ParameterPropertyKey(std::string_view id);
std::string ParameterIdFromKey(std::string_view key);

// The components of a geometric or vector datatype as the sub-properties of
// its composite item, in order. Ids ending in "_int" have integer parts, the
// others real ones; a region's first part is the boolean "null".
struct CompositePart {
    const char* name;
    const char* caption;
};
struct CompositeParts {
    std::vector<CompositePart> parts;
    bool integer = false;
    bool region = false;
};
// Null for a datatype that is not a composite one.
const CompositeParts* CompositePartsOf(std::string_view datatypeID);

// ---- What the block view gives ---------------------------------------------------------

class IBlockParameterView {
 public:
    virtual ~IBlockParameterView() = default;

    // The view as a draw object: it owns the items and listens to them.
    virtual CTQDrawObject& GetDrawObject() = 0;
    virtual Qev::IBlock* GetBlock() = 0;
    // The patch of the canvas' document.
    virtual Qev::IPatch* GetPatch() = 0;
    virtual Qev::IKernelServices* GetKernelServices() = 0;
    // The application's messages (30069, 30107).
    virtual CConsole& GetConsole() = 0;

    // The run state of the document (asked of the top-level document).
    virtual bool IsPatchRunning() const = 0;
    // The patch view's deferred-update queue: the value is shown with
    // UpdateParameterProperty at the queue's next flush.
    virtual void QueueParameterUpdate(CTQProperty* property, Qev::counted_ref<const Qev::IDatatype> value) = 0;
    // The view's command and state update (UpdateCommands).
    virtual void UpdateCommands() = 0;
    // A redraw in an update bracket that marks the view modified.
    virtual void Refresh() = 0;

    // What the applied changes need of the view.
    virtual bool IsOrientationProperty(const CTQProperty* property) const = 0;
    virtual bool IsSizeProperty(const CTQProperty* property) const = 0;
    // True while the view reads its saved state.
    virtual bool IsLoadingGuiState() const = 0;
    virtual void OnOrientationChanged(int previous, int current) = 0;
    // The about and custom dialogs, when open, take the titles 30067 and 30068.
    virtual void OnLabelChanged(const std::string& label) = 0;
    // Shows or hides the sync-in (or sync-out) pin; false when the view has none.
    virtual bool SetSyncPinVisible(bool syncIn, bool visible) = 0;
    virtual bool IsOnCanvas() const = 0;
    // The action that the canvas' editing history is undoing or redoing, when
    // it is a parameter export; else null.
    virtual CTQDrawAction_LinkMgmt* GetReplayedExportAction() = 0;
    // Keeps the action (may be null) as the view's pending export action and
    // posts kRebuildBlockViewMessage with the view to the canvas' window; the
    // patch view answers it with RebuildFromSignature(true).
    virtual void PostRebuild(CTQDrawAction_LinkMgmt* pendingExportAction) = 0;
    // The change goes on to the orientable layer (and from there to the object view).
    virtual void PassChangeOn(CTQProperty* property, const CTQValue& previous) = 0;
};

// One parameter entry of the rebuild.
struct ParameterEntry {
    Qev::IParameterPinSignature* signature = nullptr;
    CTQPropertyCategory* category = nullptr;
    const Qev::IDatatypeLayout* layout = nullptr;  // null when none
    const Qev::IDatatypeDomain* domain = nullptr;  // null when none
    const Qev::IDatatype* value = nullptr;         // the current value
    std::string datatypeID;                         // the id of the value's class
    bool exported = false;
};

// The entry of a parameter of the block (the signature's own getter for the
// kernel's ids), with its category, the block layout's layout for it, its
// domain, its current value and that value's datatype id. CTQLogicException
// for an id the signature does not have.
ParameterEntry MakeParameterEntry(Qev::IBlock* block, const std::string& parameterID, bool exported);

// ---- The block view's parameter items ----------------------------------------------------

class CBlockParameters {
 public:
    explicit CBlockParameters(IBlockParameterView& view);
    CBlockParameters(const CBlockParameters&) = delete;
    CBlockParameters& operator=(const CBlockParameters&) = delete;
    // Clear.
    ~CBlockParameters();

    // Makes, binds and fills the item of one entry (the rebuild's step for each
    // parameter); null for an entry without an editor. A bad domain or a layout
    // that does not fit the item throws out of it (the item already made is
    // removed and deleted).
    CTQProperty* BuildItem(const ParameterEntry& entry);
    // The rebuild's clearing: every property of the four parameter categories is
    // removed from the view and deleted, the trigger commands deleted, the
    // datatype map emptied and the standard items forgotten.
    void Clear();

    // ---- Showing kernel values -----------------------------------------------------
    // Shows the value in the property and its parts. A value of the wrong kind, a
    // cast that fails or a value the property refuses is reported as 30107; what
    // was set before the failure stays.
    void UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value);
    // Applies a parameter layout (null: nothing) to the property; a kernel layout
    // that does not fit the property's kind throws CTQCastException.
    void ApplyParameterLayout(CTQProperty* property, const Qev::IDatatypeLayout* layout);
    // Enables the property and its selector for the phase and fixes or frees
    // the sizes of a matrix.
    void UpdateParameterEditability(bool running, CTQProperty* property, const Qev::IBlockSignature* signature);
    // The same for every item of "Scheduling", "Logging" and "Settings" (the
    // view's UpdateCommands calls it after each change of the run state).
    void UpdateEditability(bool running);

    // The kernel's notifications, from the view's sinks.
    void OnParameterValueChanged(const Qev::IParameterPinSignature* parameter, const Qev::IDatatype* value);
    void OnParameterLayoutChanged(const std::string& parameterID, const Qev::IDatatypeLayout* layout);
    void OnComboItemsChanged(const std::string& parameterID, const Qev::IDatatypeLayout* layout);
    void OnParameterEnabled(const std::string& parameterID, bool enabled);

    // ---- Applying edits -----------------------------------------------------------------
    // The view's property-changed operation: label, sync pins, orientation,
    // parameter values and triggers, the rebuild posted for later.
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous);
    // A trigger command of the view's menus: its item goes with an empty value
    // to the view's property-changed operation. False for another id.
    bool ExecuteTriggerCommand(int id);

    bool IsApplyingChange() const noexcept { return m_applyingChange; }
    // A signature change that came while a change was applied: rebuild later.
    void MarkRebuildPending() noexcept { m_rebuildPending = true; }
    bool IsRebuildPending() const noexcept { return m_rebuildPending; }

    // ---- What the view reads --------------------------------------------------------------
    CTQDrawCommandSet& GetTriggerCommands() noexcept { return m_triggerCommands; }
    CTQProperty* FindTriggerItem(int commandID) const;
    // The datatype id of an item ("" for a property that is not one).
    std::string DatatypeOf(const CTQProperty* property) const;
    // The (catalog id, class id) pairs of a datatype selector's items.
    using StringPairs = std::vector<std::pair<std::string, std::string>>;
    const StringPairs& GetStringPairs(const std::string& key) { return m_stringPairs[key]; }
    CTQProperty_Boolean* GetActiveStatusItem() const noexcept { return m_activeStatus; }
    CTQProperty_Trigger* GetActiveTriggerItem() const noexcept { return m_activeTrigger; }
    CTQProperty_Enum* GetRunLevelItem() const noexcept { return m_runLevel; }
    CTQProperty_Enum* GetSyncInModeItem() const noexcept { return m_syncInMode; }
    CTQProperty* FindItem(std::string_view parameterID) const;

 private:
    CTQProperty* MakeItem(const ParameterEntry& entry);
    void AddTriggerCommand(CTQProperty* item, const Qev::IParameterPinSignature* signature);
    void SetValue(CTQProperty* property, const CTQValue& value);
    void SetPart(CTQProperty* property, const char* name, const CTQValue& value);
    void ApplyParameterChange(CTQProperty* property, const CTQValue& previous);
    void ApplySignatureChange(CTQProperty* property, const CTQValue& previous);
    Qev::counted_ref<Qev::IDatatype> MakeDatatype(CTQProperty* property, const std::string& datatypeID);

    IBlockParameterView& m_view;
    std::map<const CTQProperty*, std::string> m_datatypes;
    CTQDrawCommandSet m_triggerCommands;
    std::map<int, CTQProperty*> m_triggerItems;
    std::map<std::string, StringPairs> m_stringPairs;
    CTQProperty_Boolean* m_activeStatus = nullptr;
    CTQProperty_Trigger* m_activeTrigger = nullptr;
    CTQProperty_Enum* m_runLevel = nullptr;
    CTQProperty_Enum* m_syncInMode = nullptr;
    bool m_applyingChange = false;
    bool m_rebuildPending = false;
};

// The init info of a matrix class made through the kernel services; null when
// the object made is not a matrix init info.
Qev::counted_ref<Qev::IMatrixInitInfo> CreateMatrixInitInfo(Qev::IKernelServices* services, const char* catalogID,
                                                            const char* classID);

}  // namespace qev::editor
