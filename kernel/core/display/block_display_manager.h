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
