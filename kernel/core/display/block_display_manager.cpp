#include "kernel/core/display/block_display_manager.h"

#include <algorithm>

#include "kernel/objects/exception_impl.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

block_display_manager::~block_display_manager() = default;

namespace {

std::vector<IBlock*> BlocksLeftOut(IEngine* engine)
{
    if (!engine) throw CLogicExceptionImpl("block_display_manager::Init -- no patch, engine or window backend\n");
    std::vector<IBlock*> excluded;
    if (IObjectCollection<IBlock>* left = engine->GetBlocks())
        for (std::int32_t i = 0; i < left->GetCount(); ++i) excluded.push_back(left->GetAt(i));
    return excluded;
}

}  // namespace

void block_display_manager::Init(IPatch* patch, const std::vector<IBlock*>* excluded,
                                 tqc::windows::IWindowBackend* backend, tqc::windows::NativeParent parent,
                                 bool closable)
{
    if (!excluded) throw CLogicExceptionImpl("block_display_manager::Init -- no patch, engine or window backend\n");
    Make(patch, *excluded, backend, parent, false, true, nullptr, closable);
}

void block_display_manager::Init(IPatch* patch, IEngine* engine, tqc::windows::IWindowBackend* backend,
                                 tqc::windows::NativeParent parent, bool closable)
{
    Make(patch, BlocksLeftOut(engine), backend, parent, false, true, nullptr, closable);
}

void block_display_manager::Init(IPatch* patch, IEngine* engine, tqc::windows::IWindowBackend* backend,
                                 tqc::windows::NativeParent parent, bool dockingAllowed, bool floatingAllowed,
                                 block_display_window_init_data_provider* provider, bool closable)
{
    Make(patch, BlocksLeftOut(engine), backend, parent, dockingAllowed, floatingAllowed, provider, closable);
}

void block_display_manager::Init(IPatch* patch, const std::vector<IBlock*>* excluded,
                                 tqc::windows::IWindowBackend* backend, tqc::windows::NativeParent parent,
                                 bool dockingAllowed, bool floatingAllowed,
                                 block_display_window_init_data_provider* provider, bool closable)
{
    if (!excluded) throw CLogicExceptionImpl("block_display_manager::Init -- no patch, engine or window backend\n");
    Make(patch, *excluded, backend, parent, dockingAllowed, floatingAllowed, provider, closable);
}

void block_display_manager::Make(IPatch* patch, const std::vector<IBlock*>& excluded,
                                 tqc::windows::IWindowBackend* backend, tqc::windows::NativeParent parent,
                                 bool dockingAllowed, bool floatingAllowed,
                                 block_display_window_init_data_provider* provider, bool closable)
{
    if (!patch || !backend)
        throw CLogicExceptionImpl("block_display_manager::Init -- no patch, engine or window backend\n");
    m_backend = backend;
    m_patch = counted_ref<IPatch>(patch);
    m_services = counted_ref<IKernelServices>(patch->GetKernelServices());
    m_parent = parent;
    m_dockingAllowed = dockingAllowed;
    m_floatingAllowed = floatingAllowed;
    m_closable = closable;

    backend->Invoke([&] {
        IObjectCollection<IBlock>* blocks = patch->GetBlocks();
        for (std::int32_t i = 0; blocks && i < blocks->GetCount(); ++i) {
            IBlock* block = blocks->GetAt(i);
            if (std::find(excluded.begin(), excluded.end(), block) != excluded.end()) continue;
            auto* operations = dynamic_cast<IBlockOperations*>(block);
            auto* layout = operations ? dynamic_cast<IBlockLayoutOperations*>(operations->GetLayout()) : nullptr;
            if (!layout || !layout->GetBlockDisplayLayout()) continue;
            auto window = std::make_shared<block_display_window>(*this, block);
            if (provider) {
                block_display_window_init_data data;
                provider->GetDisplayWindowInitData(block, data);
                DockedPlacement placement;
                placement.rect = {data.left, data.top, data.left + data.width, data.top + data.height};
                placement.hostZoom = data.zoom;
                placement.rotation = data.orientation >= 0 && data.orientation <= 3 ? data.orientation : 0;
                window->Create(&placement);
            } else {
                window->Create();
            }
            m_windows.push_back(window);
            m_byBlock[block->GetInstanceID()] = window;
        }
    });
}

void block_display_manager::Done()
{
    if (m_backend) {
        m_backend->Invoke([&] {
            for (const auto& window : m_windows) window->Destroy();
        });
    }
    m_byBlock.clear();
    m_windows.clear();
    m_services = {};
    m_patch = {};
    m_parent = nullptr;
    m_dockingAllowed = false;
    m_floatingAllowed = false;
    m_closable = false;
    m_backend = nullptr;
}

std::shared_ptr<block_display_window> block_display_manager::GetWindow(INST_ID block) const
{
    const auto found = m_byBlock.find(block);
    return found == m_byBlock.end() ? nullptr : found->second;
}

IKernelEventDispatcher* block_display_manager::GetEventDispatcher() const
{
    auto* model = dynamic_cast<IPatchModelServices*>(m_services.get());
    return model ? dynamic_cast<IKernelEventDispatcher*>(model->GetEventDispatcher()) : nullptr;
}

}  // namespace Qev
