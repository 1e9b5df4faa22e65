#pragma once
// The tests' block view and kernel: a draw object with the parameter items of one real
// kernel block, the kernel's notifications delivered on the test's thread
// through the window-message sinks, a deferred-update queue flushed on demand,
// and a record of what the items asked of the view. The rebuild lays out the
// parameters in the block view's default order (the five kernel parameters,
// the block's own, the window parameters of a display block).
// BlockParametersTest: the real kernel, started per test in a kernel folder of
// the process's own where the patch storage and the base catalogs are
// registered once, with a patch to add block views to and to run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "hosts/editor/canvas/draw_object.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/properties/block_parameters.h"
#include "kernel/core/msg_event_sinks.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IEngine.h"
#include "qev/IKernel.h"
#include "qev/IStringDatatypes.h"

namespace qev::editor::testing {

// Runs the platform messages of the thread (the sinks' deliveries) until the
// condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message{};
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
inline void Pump() { PumpUntil([] { return false; }, std::chrono::milliseconds(30)); }

class TestBlockView final : public CTQDrawObject,
                            public IBlockParameterView,
                            public Qev::CMsgParameterValueChangedEventSinkImpl,
                            public Qev::CMsgParameterLayoutChangedEventSinkImpl,
                            public Qev::CMsgParameterEnabledEventSinkImpl,
                            public Qev::CMsgComboItemsChangedEventSinkImpl,
                            public Qev::CMsgBlockSignatureChangedEventSinkImpl {
 public:
    // A new block of the class; with a stored signature, the block is made
    // from it as a patch file makes it.
    TestBlockView(CEditorKernel& kernel, CConsole& console, Qev::IPatch* patch, const char* catalogID,
                  const char* classID, const char* label, Qev::IBlockSignature* stored = nullptr)
        : m_kernel(kernel), m_console(console), m_patch(patch)
    {
        m_block = Qev::counted_ref<Qev::IBlock>(kernel.GetServices()->CreateBlock(catalogID, classID));
        dynamic_cast<Qev::IBlockOperations&>(*m_block.get()).InitInstance(stored, nullptr, nullptr);
        patch->AddBlock(m_block.get(), label);
        AttachToCurrentThread();
        Qev::IKernelEventDispatcher* dispatcher = kernel.GetEventDispatcher();
        dispatcher->RegisterParameterValueChangedCallback(m_block.get(), this);
        dispatcher->RegisterParameterLayoutChangedCallback(m_block.get(), this);
        dispatcher->RegisterParameterEnabledCallback(m_block.get(), this);
        dispatcher->RegisterComboItemsChangedCallback(m_block.get(), this);
        dispatcher->RegisterBlockSignatureChangedCallback(m_block.get(), this);
        label_ = new CTQProperty_String(kLabelKey, "Label", "", &SignatureCategory(), CTQValue(label), nullptr);
        syncIn = new CTQProperty_Boolean(kSyncInVisibleKey, "Show SyncIn", "", &SignatureCategory(), CTQValue(false),
                                         nullptr);
        AddProperty(label_);
        AddProperty(syncIn);
        Rebuild();
    }
    ~TestBlockView() override
    {
        Qev::IKernelEventDispatcher* dispatcher = m_kernel.GetEventDispatcher();
        dispatcher->UnregisterParameterValueChangedCallback(m_block.get(), this);
        dispatcher->UnregisterParameterLayoutChangedCallback(m_block.get(), this);
        dispatcher->UnregisterParameterEnabledCallback(m_block.get(), this);
        dispatcher->UnregisterComboItemsChangedCallback(m_block.get(), this);
        dispatcher->UnregisterBlockSignatureChangedCallback(m_block.get(), this);
        DetachFromThread();
        params.Clear();
        for (CTQProperty* property : {static_cast<CTQProperty*>(label_), static_cast<CTQProperty*>(syncIn)}) {
            RemoveProperty(property);
            delete property;
        }
        m_patch->RemoveBlock(m_block.get());
    }

    // The items of the block's parameters in the default order.
    void Rebuild()
    {
        params.Clear();
        auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*Block().GetSignature());
        std::vector<std::string> order = {"kernel::active_status", "kernel::active_trigger", "kernel::run_level",
                                          "kernel::sync_in_mode", "kernel::log_level"};
        auto* parameters = signature.GetParameters();
        for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
            order.push_back(parameters->GetAt(i)->GetID());
        if (signature.GetWindowTitleParameter())
            for (const char* id :
                 {"kernel::window_title", "kernel::window_rect_x", "kernel::window_rect_y", "kernel::window_rect_width",
                  "kernel::window_rect_height", "kernel::window_docked", "kernel::window_full_screen",
                  "kernel::window_full_screen_monitor_index", "kernel::window_zoom",
                  "kernel::window_keep_aspect_ratio", "kernel::window_horizontal_scroll_pos",
                  "kernel::window_vertical_scroll_pos", "kernel::window_title_visible",
                  "kernel::window_refresh_rate_mode", "kernel::window_refresh_rate_min_interval",
                  "kernel::window_refresh_rate_max_frequency", "kernel::fit_mode"})
                order.push_back(id);
        for (const std::string& id : order)
            params.BuildItem(MakeParameterEntry(m_block.get(), id, false));
        params.UpdateEditability(running);
        ++rebuilds;
    }
    Qev::IBlockOperations& Block() { return dynamic_cast<Qev::IBlockOperations&>(*m_block.get()); }
    Qev::IParameterPinSignature* Parameter(const char* id)
    {
        return dynamic_cast<Qev::IBlockSignatureOperations&>(*Block().GetSignature()).GetParameter(id);
    }
    CTQProperty* Item(const char* id) { return params.FindItem(id); }
    // The queued values, shown as the patch view's flush does.
    void Flush()
    {
        auto queued = std::move(queue);
        queue.clear();
        for (auto& [property, value] : queued)
            params.UpdateParameterProperty(property, value.get());
    }

    // CTQDrawObject
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override
    {
        params.OnChangedProperty(property, previous);
    }

    // IBlockParameterView
    CTQDrawObject& GetDrawObject() override { return *this; }
    Qev::IBlock* GetBlock() override { return m_block.get(); }
    Qev::IPatch* GetPatch() override { return m_patch; }
    Qev::IKernelServices* GetKernelServices() override { return m_kernel.GetServices(); }
    CConsole& GetConsole() override { return m_console; }
    bool IsPatchRunning() const override { return running; }
    void QueueParameterUpdate(CTQProperty* property, Qev::counted_ref<const Qev::IDatatype> value) override
    {
        // A value notified again before the flush replaces the queued one.
        for (auto& entry : queue)
            if (entry.first == property) {
                entry.second = std::move(value);
                return;
            }
        queue.emplace_back(property, std::move(value));
    }
    void UpdateCommands() override { ++commandUpdates; }
    void Refresh() override { ++refreshes; }
    bool IsOrientationProperty(const CTQProperty* property) const override { return property == orientation; }
    bool IsSizeProperty(const CTQProperty* property) const override { return property == size; }
    bool IsLoadingGuiState() const override { return loading; }
    void OnOrientationChanged(int previous, int current) override { turns.emplace_back(previous, current); }
    void OnLabelChanged(const std::string& label) override { labels.push_back(label); }
    bool SetSyncPinVisible(bool syncIn, bool visible) override
    {
        syncPins.push_back(std::string(syncIn ? "in " : "out ") + (visible ? "shown" : "hidden"));
        return syncIn;
    }
    bool IsOnCanvas() const override { return true; }
    CTQDrawAction_LinkMgmt* GetReplayedExportAction() override { return replayed; }
    void PostRebuild(CTQDrawAction_LinkMgmt* action) override
    {
        ++postedRebuilds;
        postedAction = action;
    }
    void PassChangeOn(CTQProperty* property, const CTQValue& previous) override
    {
        ++passedOn;
        CTQDrawObject::OnChangedProperty(property, previous);
    }

    // The sinks.
    void HandleParameterValueChanged(const Qev::IObject*, Qev::counted_ref<const Qev::IParameterPinSignature> parameter,
                                     Qev::counted_ref<const Qev::IDatatype> value) override
    {
        ++valueEvents;
        params.OnParameterValueChanged(parameter.get(), value.get());
    }
    void HandleParameterLayoutChanged(const Qev::IObject*, std::string id,
                                      Qev::counted_ref<const Qev::IDatatypeLayout> layout) override
    {
        params.OnParameterLayoutChanged(id, layout.get());
    }
    void HandleParameterEnabled(const Qev::IObject*, std::string id, bool enabled) override
    {
        params.OnParameterEnabled(id, enabled);
    }
    void HandleComboItemsChanged(const Qev::IObject*, std::string id,
                                 Qev::counted_ref<const Qev::IDatatypeLayout> layout) override
    {
        params.OnComboItemsChanged(id, layout.get());
    }
    void HandleBlockSignatureChanged(const Qev::IObject*, Qev::counted_ref<const Qev::IBlockSignature>) override
    {
        if (params.IsApplyingChange())
            params.MarkRebuildPending();
        else
            Rebuild();
    }

    CBlockParameters params{*this};
    bool running = false;
    std::vector<std::pair<CTQProperty*, Qev::counted_ref<const Qev::IDatatype>>> queue;
    std::vector<std::string> labels;
    std::vector<std::string> syncPins;
    CTQProperty_String* label_ = nullptr;
    CTQProperty_Boolean* syncIn = nullptr;
    int rebuilds = 0;
    int postedRebuilds = 0;
    int commandUpdates = 0;
    int refreshes = 0;
    int valueEvents = 0;
    int passedOn = 0;
    // What the view's layers would answer: the orientation and size
    // properties, the loading of the saved state, the replayed export action.
    CTQProperty* orientation = nullptr;
    CTQProperty* size = nullptr;
    bool loading = false;
    CTQDrawAction_LinkMgmt* replayed = nullptr;
    CTQDrawAction_LinkMgmt* postedAction = nullptr;
    std::vector<std::pair<int, int>> turns;

 private:
    CEditorKernel& m_kernel;
    CConsole& m_console;
    Qev::IPatch* m_patch;
    Qev::counted_ref<Qev::IBlock> m_block;
};

// The kernel folder with the catalogs registered, made once for the process
// (a module is registered by one kernel of the process only).
class CatalogFolder : public ::testing::Environment {
 public:
    void TearDown() override
    {
        delete folder;
        folder = nullptr;
    }
    static KernelFolder* Get()
    {
        if (!folder) {
            Qev::CreateModuleMutexes();
            RegisterEditorStrings(nullptr);
            folder = new KernelFolder;
            for (const char* module :
                 {QEV_PATCH_STORAGE_MODULE, QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_BASE_MATH_MODULE})
                folder->Register(module);
        }
        return folder;
    }
    static inline KernelFolder* folder = nullptr;
};
[[maybe_unused]] inline const auto* const kCatalogFolder = ::testing::AddGlobalTestEnvironment(new CatalogFolder);

class BlockParametersTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite() { s_folder = CatalogFolder::Get(); }
    static void TearDownTestSuite() { s_folder = nullptr; }
    void SetUp() override
    {
        kernel.AttachMessageSink();
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        patch = Qev::counted_ref<Qev::IPatch>(kernel.GetKernel()->CreatePatch());
    }
    void TearDown() override
    {
        Stop();
        // The last made first: a pin made from another view's signature
        // (PinOf) shares it, and that view's block with it.
        while (!views.empty())
            views.pop_back();
        patch = {};
        kernel.Shutdown();
    }
    TestBlockView& Add(const char* catalogID, const char* classID, const char* label)
    {
        views.push_back(std::make_unique<TestBlockView>(kernel, console, patch.get(), catalogID, classID, label));
        return *views.back();
    }
    void Start()
    {
        engine = Qev::counted_ref<Qev::IEngine>(kernel.GetKernel()->CreateEngine());
        ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, Qev::RUN_LEVEL_DESIGN, 0)) << view.text;
        ASSERT_TRUE(engine->Check()) << view.text;
        ASSERT_TRUE(engine->Start()) << view.text;
        for (auto& v : views) {
            v->running = true;
            v->params.UpdateEditability(true);
        }
    }
    void Stop()
    {
        if (!engine)
            return;
        engine->Stop();
        engine->Deinitialize();
        engine = {};
        for (auto& v : views) {
            v->running = false;
            v->params.UpdateEditability(false);
        }
    }
    // A subpatch parameter pin whose parameter "parameter" has the datatype:
    // made from the stored signature of a pin that names the class, as a patch
    // file makes it.
    TestBlockView& PinOf(const char* catalogID, const char* classID)
    {
        TestBlockView& named = Add("kernel", "subpatch_parameter_pin", (std::string("named ") + classID).c_str());
        SetText(named, "catalog_id", catalogID);
        SetText(named, "class_id", classID);
        views.push_back(std::make_unique<TestBlockView>(kernel, console, patch.get(), "kernel",
                                                        "subpatch_parameter_pin", classID,
                                                        named.Block().GetSignature()));
        return *views.back();
    }
    void SetText(TestBlockView& v, const char* id, const char* text)
    {
        Qev::counted_ref<Qev::IDatatype> value(kernel.GetServices()->CreateDatatype("kernel", "string"));
        dynamic_cast<Qev::IString&>(*value.get()).SetValue(text);
        ASSERT_TRUE(patch->SetBlockParameterValue(v.GetBlock(), id, value.get())) << id;
    }
    template <class I>
    I& Value(TestBlockView& v, const char* id)
    {
        return dynamic_cast<I&>(*v.Parameter(id)->GetDatatype());
    }
    // The user's edit of a row of the property control: the text typed into it.
    void Type(tqc::CTQPropertyLinker& control, CTQProperty* property, const char* text)
    {
        auto* row = dynamic_cast<tqc::CTQPropTreeItemEditBase*>(control.GetItemFromProperty(property));
        ASSERT_NE(row, nullptr) << property->GetName().GetString();
        row->StartEditing();
        row->m_editorText = text;
        ASSERT_TRUE(row->ApplyEdit()) << text;
        control.OnItemChanged(row);
    }
    int Errors(unsigned id) const
    {
        int count = 0;
        for (const auto& line : view.lines)
            count += line.level == kError && line.text.find(id == kMsgSetValueError ? "Error setting value" : "Error setting property") != std::string::npos;
        return count;
    }

    CEditorKernel kernel{console};
    Qev::counted_ref<Qev::IPatch> patch;
    Qev::counted_ref<Qev::IEngine> engine;
    std::vector<std::unique_ptr<TestBlockView>> views;
};

}  // namespace qev::editor::testing
