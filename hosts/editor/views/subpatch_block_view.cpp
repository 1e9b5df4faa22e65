#include "hosts/editor/views/subpatch_block_view.h"

#include <exception>
#include <string_view>

#include "common/base/exceptions.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/patch_doc_manager.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/subpatch_pin_view.h"
#include "kernel/core/counted_ref.h"
#include "qev/IException.h"
#include "qev/IKernel.h"

namespace qev::editor {

namespace {

// A kernel or library failure as one text; nothing else is caught.
template <class Step>
bool Failed(Step&& step, std::string& reason)
{
    try {
        step();
        return false;
    } catch (const Qev::IException& failure) {
        reason = failure.GetDescription() != nullptr ? failure.GetDescription() : "";
    } catch (const std::exception& failure) {
        reason = failure.what();
    }
    return true;
}

}  // namespace

CTQDrawCommand SubpatchCommand(int id)
{
    struct Entry {
        int id;
        unsigned text, description;
        int image;
    };
    static constexpr Entry kCommands[] = {
        {kCmdViewImportSubpatch, 10725, 10726, 169}, {kCmdViewExportSubpatch, 10727, 10728, 170},
        {kCmdEditSubpatch, 10729, 10730, 171},       {kCmdImportSubpatch, 10725, 10726, 169},
        {kCmdExportSubpatch, 10727, 10728, 170}};
    for (const Entry& entry : kCommands)
        if (entry.id == id)
            return CTQDrawCommand::FromTexts(id, kGroupEditor, FindEditorString(entry.text),
                                             FindEditorString(entry.description), entry.image, nullptr, 19);
    throw CTQLogicException("No subpatch command has that id");
}

CBlockView* CreateSubpatchObjectView(const char* classId)
{
    const std::string_view id = classId != nullptr ? classId : "";
    if (id == "subpatch" || id == "for_loop")
        return new CSubpatchBlockView();
    if (id == "subpatch_input_pin")
        return new CSubpatchInputPinView();
    if (id == "subpatch_output_pin")
        return new CSubpatchOutputPinView();
    if (id == "subpatch_parameter_pin")
        return new CSubpatchParamPinView();
    return nullptr;
}

// ---- Life -------------------------------------------------------------------------------------

CSubpatchBlockView::CSubpatchBlockView()
    : m_edit(SubpatchCommand(kCmdEditSubpatch)),
      m_import(SubpatchCommand(kCmdImportSubpatch)),
      m_export(SubpatchCommand(kCmdExportSubpatch))
{
}

CSubpatchBlockView::~CSubpatchBlockView()
{
    if (m_subpatchView != nullptr)
        m_subpatchView->SetSubpatchBlockView(nullptr);
}

Qev::ISubpatchBlockOperations& CSubpatchBlockView::SubpatchBlock() const
{
    auto* block = dynamic_cast<Qev::ISubpatchBlockOperations*>(KernelBlock());
    if (block == nullptr)
        throw CTQCastException();
    return *block;
}

CPatchDocument* CSubpatchBlockView::SubpatchDocument() const
{
    return m_subpatchView != nullptr ? &m_subpatchView->GetDocument() : nullptr;
}

void CSubpatchBlockView::CloseSubpatchDocument()
{
    CPatchDocument* document = SubpatchDocument();
    if (document == nullptr)
        return;
    CPatchView* view = m_subpatchView;
    if (CPatchDocManager* manager = document->GetManager())
        manager->CloseDocument(*document);
    // A document no manager holds goes with its view's owner; the tie goes now.
    if (m_subpatchView == view) {
        view->SetSubpatchBlockView(nullptr);
        m_subpatchView = nullptr;
    }
}

// ---- The subpatch view ------------------------------------------------------------------------

CPatchView* CSubpatchBlockView::OpenSubpatchView()
{
    CPatchView& holder = PatchViewOf(*this);
    CPatchDocument& parent = holder.GetDocument();
    CPatchDocManager* manager = parent.GetManager();
    if (manager == nullptr)
        return nullptr;
    Qev::IPatch* inner = GetInnerPatch();
    // An open subpatch view comes to the front (the manager activates its frame).
    const char* label = holder.GetPatch()->GetBlockLabel(KernelBlock());
    CPatchDocument* document = manager->NewDocumentWith(parent, inner, label != nullptr ? label : "");
    auto* view = document != nullptr ? dynamic_cast<CPatchView*>(document->GetView()) : nullptr;
    if (view == nullptr)
        return nullptr;
    view->SetSubpatchBlockView(this);
    m_subpatchView = view;
    return view;
}

void CSubpatchBlockView::ExportSubpatch()
{
    CPatchView& holder = PatchViewOf(*this);
    CPatchDocManager* manager = holder.GetDocument().GetManager();
    std::string path;
    if (manager == nullptr || !manager->PromptFileName(false, "", path, FindEditorString(30130)))
        return;
    if (m_subpatchView != nullptr)
        m_subpatchView->StoreViewState(nullptr);
    Qev::IPatch* inner = GetInnerPatch();
    std::string reason;
    if (Failed([&] { inner->SavePatch(path.c_str(), "", ""); }, reason))
        holder.GetConsole().ConsoleError(30038, path.c_str(), reason.c_str());
}

void CSubpatchBlockView::ImportSubpatch()
{
    CPatchView& holder = PatchViewOf(*this);
    if (holder.IsRunning())
        return;
    holder.GetConsole().ConsoleWarning(30131);
    CPatchDocManager* manager = holder.GetDocument().GetManager();
    std::string path;
    if (manager == nullptr || !manager->PromptFileName(true, "", path, FindEditorString(30129)))
        return;
    Qev::counted_ref<Qev::IPatch> patch;
    std::string reason;
    if (Failed(
            [&] {
                Qev::IKernel* kernel = holder.GetEditorKernel().GetKernel();
                if (kernel == nullptr)
                    throw std::runtime_error("The kernel is not running");
                patch = Qev::counted_ref<Qev::IPatch>(kernel->CreatePatch());
                patch->LoadPatch(path.c_str(), "", "");
            },
            reason)) {
        holder.GetConsole().ConsoleError(30037, path.c_str(), reason.c_str());
        return;
    }
    const bool wasOpen = m_subpatchView != nullptr;
    CloseSubpatchDocument();
    {
        CTQDrawAutoLockView lock(&holder, true);
        SubpatchBlock().SetPatch(patch.get());
    }
    // The history's patch texts hold the inner patch that went: none of them
    // may come back.
    holder.GetHistory().Clear();
    if (wasOpen)
        OpenSubpatchView();
}

// ---- Block view operations --------------------------------------------------------------------

void CSubpatchBlockView::OnAttached()
{
    CBlockView::OnAttached();
    Qev::ISubpatchBlockOperations& block = SubpatchBlock();
    if (block.HasPatch())
        return;
    if (Qev::IKernel* kernel = PatchViewOf(*this).GetEditorKernel().GetKernel()) {
        Qev::counted_ref<Qev::IPatch> empty(kernel->CreatePatch());
        block.SetPatch(empty.get());
    }
}

void CSubpatchBlockView::OnDetach()
{
    CloseSubpatchDocument();
    CBlockView::OnDetach();
}

void CSubpatchBlockView::OnDoubleClick(CTQPointReal /*screen*/, CTQPointReal /*document*/) { OpenSubpatchView(); }

void CSubpatchBlockView::OnEditModeChanged()
{
    CBlockView::OnEditModeChanged();
    if (CPatchDocument* document = SubpatchDocument()) {
        // The inner canvas follows the run state of the holding patch.
        document->SetParentEngine(PatchViewOf(*this).GetDocument().GetEngine());
        m_subpatchView->RefreshRunState();
    }
}

void CSubpatchBlockView::UpdateCommands()
{
    CBlockView::UpdateCommands();
    SyncSubpatchCommands();
}

void CSubpatchBlockView::SyncSubpatchCommands()
{
    const auto* view = dynamic_cast<CPatchView*>(GetView());
    m_edit.Enable(true);
    m_export.Enable(true);
    m_import.Enable(view == nullptr || !view->IsRunning());
}

void CSubpatchBlockView::GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set)
{
    CBlockView::GetCommands(point, hitCode, part, set);
    SyncSubpatchCommands();
    set.Add(&m_edit);
    set.Add(&m_import);
    set.Add(&m_export);
}

void CSubpatchBlockView::ExecuteCommand(int id, CTQPointReal point, int hitCode, int part)
{
    switch (id) {
    case kCmdEditSubpatch: OpenSubpatchView(); return;
    case kCmdImportSubpatch: ImportSubpatch(); return;
    case kCmdExportSubpatch: ExportSubpatch(); return;
    default: CBlockView::ExecuteCommand(id, point, hitCode, part);
    }
}

void CSubpatchBlockView::OnLabelChanged(const std::string& label)
{
    CBlockView::OnLabelChanged(label);
    if (CPatchDocument* document = SubpatchDocument())
        document->SetLabel(label);
}

void CSubpatchBlockView::SaveGuiState()
{
    CBlockView::SaveGuiState();
    if (m_subpatchView == nullptr)
        return;
    // The inner patch is stored with the holding one: its view is saved too.
    m_subpatchView->StoreViewState(nullptr);
    m_subpatchView->MarkSaved();
    m_subpatchView->GetDocument().SetModifiedFlag(false);
}

void CSubpatchBlockView::AttachDisplay()
{
    CBlockView::AttachDisplay();
    if (m_subpatchView != nullptr)
        m_subpatchView->CreateBlockDisplays();
}

void CSubpatchBlockView::DetachDisplay()
{
    CBlockView::DetachDisplay();
    if (m_subpatchView != nullptr)
        m_subpatchView->CloseBlockDisplays();
}

}  // namespace qev::editor
