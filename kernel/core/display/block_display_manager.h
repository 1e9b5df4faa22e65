#pragma once
// The display windows of one running patch: one window for every display block
// that takes part in the run, made by Init and closed by Done, all on the
// user-interface thread of a window backend.
#include <map>
#include <memory>
#include <vector>

#include "common/windows/window_backend.h"
#include "kernel/core/counted_ref.h"
#include "kernel/core/display/block_display_window.h"
#include "qev/IEngine.h"
#include "qev/IPatch.h"

namespace Qev {

// The initial placement a host gives a block's display window.
struct block_display_window_init_data {
    int left = 0;  // view pixels of the host
    int top = 0;
    int width = 0;
    int height = 0;
    double zoom = 1.0;  // the host's zoom
    int orientation = 4;  // quarter turns 0 to 3; 4: none
};

// Asked by Init, on the user-interface thread, for each window it makes; a
// provider that knows nothing of the block leaves the record as it is.
class block_display_window_init_data_provider {
public:
    virtual void GetDisplayWindowInitData(IBlock* block, block_display_window_init_data& data) = 0;

protected:
    ~block_display_window_init_data_provider() = default;
};

class block_display_manager {
public:
    block_display_manager() = default;
    // Frees the list and the map; the windows must have been destroyed by Done.
    ~block_display_manager();
    block_display_manager(const block_display_manager&) = delete;
    block_display_manager& operator=(const block_display_manager&) = delete;

    // Makes a window for every block of the patch whose layout has a display
    // layout and that is not among the blocks the engine excluded from the run.
    // The windows are made on the backend's user-interface thread, whatever
    // thread calls. A null patch, excluded list or backend throws the logic
    // exception. Closable windows offer a close box, and closing one toggles
    // its docking; the others ignore a close request.
    void Init(IPatch* patch, const std::vector<IBlock*>* excluded, tqc::windows::IWindowBackend* backend,
              tqc::windows::NativeParent parent = nullptr, bool closable = false);
    // The same, with the blocks that the patch's engine left out of the run.
    void Init(IPatch* patch, IEngine* engine, tqc::windows::IWindowBackend* backend,
              tqc::windows::NativeParent parent = nullptr, bool closable = false);
    // The same for a host that shows the windows: docked windows are children
    // of the parent (allowed when dockingAllowed), floating and full-screen ones
    // top-level windows (allowed when floatingAllowed); the provider, when
    // given, places each window first.
    void Init(IPatch* patch, IEngine* engine, tqc::windows::IWindowBackend* backend,
              tqc::windows::NativeParent parent, bool dockingAllowed, bool floatingAllowed,
              block_display_window_init_data_provider* provider, bool closable = false);
    void Init(IPatch* patch, const std::vector<IBlock*>* excluded, tqc::windows::IWindowBackend* backend,
              tqc::windows::NativeParent parent, bool dockingAllowed, bool floatingAllowed,
              block_display_window_init_data_provider* provider, bool closable = false);
    // Destroys every window (in creation order) and forgets the patch.
    void Done();

    // The window of the block with that instance id, or empty.
    std::shared_ptr<block_display_window> GetWindow(INST_ID block) const;
    const std::vector<std::shared_ptr<block_display_window>>& GetWindows() const { return m_windows; }

    tqc::windows::IWindowBackend* GetBackend() const { return m_backend; }
    tqc::windows::NativeParent GetParentWindow() const { return m_parent; }
    bool IsDockingAllowed() const { return m_dockingAllowed; }
    bool IsFloatingAllowed() const { return m_floatingAllowed; }
    bool IsClosable() const { return m_closable; }
    IPatch* GetPatch() const { return m_patch.get(); }
    IKernelServices* GetKernelServices() const { return m_services.get(); }
    // The kernel's event dispatcher, or null when the services have none.
    IKernelEventDispatcher* GetEventDispatcher() const;

private:
    void Make(IPatch* patch, const std::vector<IBlock*>& excluded, tqc::windows::IWindowBackend* backend,
              tqc::windows::NativeParent parent, bool dockingAllowed, bool floatingAllowed,
              block_display_window_init_data_provider* provider, bool closable);

    tqc::windows::IWindowBackend* m_backend = nullptr;
    counted_ref<IKernelServices> m_services;
    counted_ref<IPatch> m_patch;
    tqc::windows::NativeParent m_parent = nullptr;
    bool m_dockingAllowed = false;
    bool m_floatingAllowed = false;
    bool m_closable = false;
    std::vector<std::shared_ptr<block_display_window>> m_windows;
    std::map<INST_ID, std::shared_ptr<block_display_window>> m_byBlock;
};

}  // namespace Qev
