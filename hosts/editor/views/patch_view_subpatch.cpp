// The patch view's part in subpatches: the tie between a subpatch view and the
// subpatch block view in its parent's view, the look-up of subpatch block
// views by label, and the two commands of a subpatch view.
#include <algorithm>

#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/subpatch_block_view.h"

namespace qev::editor {

CSubpatchBlockView* CPatchView::FindSubpatchBlockView(const std::string& name) const
{
    Qev::IPatch* patch = GetPatch();
    for (CTQDrawObject* object : GetObjects())
        if (auto* view = dynamic_cast<CSubpatchBlockView*>(object)) {
            const char* label = patch->GetBlockLabel(view->KernelBlock());
            if (label != nullptr && name == label)
                return view;
        }
    return nullptr;
}

void CPatchView::LinkSubpatchBlockView()
{
    CPatchDocument* parent = m_document.GetParentDocument();
    auto* holder = parent != nullptr ? dynamic_cast<CPatchView*>(parent->GetView()) : nullptr;
    if (holder == nullptr || m_subpatchBlockView != nullptr)
        return;
    for (CTQDrawObject* object : holder->GetObjects())
        if (auto* view = dynamic_cast<CSubpatchBlockView*>(object);
            view != nullptr && view->SubpatchBlock().HasPatch() && view->GetInnerPatch() == GetPatch()) {
            m_subpatchBlockView = view;
            view->SetSubpatchView(this);
            return;
        }
}

void CPatchView::PostImportSubpatch(CSubpatchBlockView* view)
{
    IPostedQueue& queue = m_queue != nullptr ? *m_queue : CTQPostedQueue::Instance();
    queue.Post([this, view, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || m_closing)
            return;
        if (std::find(GetObjects().begin(), GetObjects().end(), view) != GetObjects().end())
            view->ImportSubpatch();
    });
}

void CPatchView::GetViewCommands(CTQDrawCommandSet& set)
{
    CTQDrawView::GetViewCommands(set);
    if (m_subpatchBlockView == nullptr)
        return;
    m_importSubpatch.Enable(!IsRunning());
    set.Add(&m_importSubpatch);
    set.Add(&m_exportSubpatch);
}

bool CPatchView::OnViewCommand(int id)
{
    if (id != kCmdViewImportSubpatch && id != kCmdViewExportSubpatch)
        return false;
    CSubpatchBlockView* block = m_subpatchBlockView;
    if (block == nullptr)
        return false;
    if (id == kCmdViewExportSubpatch) {
        block->ExportSubpatch();
    } else if (auto* holder = dynamic_cast<CPatchView*>(block->GetView())) {
        holder->PostImportSubpatch(block);
    }
    return true;
}

}  // namespace qev::editor
