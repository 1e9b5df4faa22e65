#pragma once
// The view of a block that holds an inner patch ("subpatch", "for_loop"): it
// opens the inner patch in a patch view of its own (a subpatch view, over a
// subpatch document of the holding view's document), imports a saved patch
// file as the inner patch and exports the inner patch to a file. While the
// subpatch view is open it follows the block view: run state, displays, the
// stored state and the label reach it.
#include <string>

#include "hosts/editor/views/block_view.h"
#include "qev/ISubpatchPinBlocks.h"

namespace qev::editor {

class CPatchDocument;
class CPatchView;

// Commands of a subpatch block view.
enum : int {
    kCmdEditSubpatch = 41316,
    kCmdImportSubpatch = 41317,
    kCmdExportSubpatch = 41318,
};

class CSubpatchBlockView : public CBlockView {
 public:
    CSubpatchBlockView();
    ~CSubpatchBlockView() override;

    // The kernel block as a subpatch block; CTQCastException for another block.
    Qev::ISubpatchBlockOperations& SubpatchBlock() const;
    Qev::IPatch* GetInnerPatch() const { return SubpatchBlock().GetPatch(); }

    // Activates the subpatch view's frame, or opens a subpatch document of the
    // holding view's document on the inner patch; null when the editor has no
    // document manager or frames to show it.
    CPatchView* OpenSubpatchView();
    CPatchView* GetSubpatchView() const noexcept { return m_subpatchView; }
    // Both ends of the tie between this view and the subpatch view.
    void SetSubpatchView(CPatchView* view) noexcept { m_subpatchView = view; }
    void ClearSubpatchView() noexcept { m_subpatchView = nullptr; }

    // Replaces the inner patch with a patch file the user picks (no undo); the
    // inner patch stays when the file cannot be loaded (30037). Nothing while
    // the patch runs: the engine executes the inner patch.
    void ImportSubpatch();
    // Saves the inner patch to a file the user picks (30038 when it fails).
    void ExportSubpatch();

    void OnAttached() override;
    void OnDetach() override;
    void OnDoubleClick(CTQPointReal screen, CTQPointReal document) override;
    void OnEditModeChanged() override;
    void UpdateCommands() override;
    void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set) override;
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override;
    void OnLabelChanged(const std::string& label) override;
    void SaveGuiState() override;
    void AttachDisplay() override;
    void DetachDisplay() override;

 private:
    CPatchDocument* SubpatchDocument() const;
    void CloseSubpatchDocument();
    // Import waits for the run to end; the others are always there.
    void SyncSubpatchCommands();

    CPatchView* m_subpatchView = nullptr;
    CTQDrawCommand m_edit;
    CTQDrawCommand m_import;
    CTQDrawCommand m_export;
};

// The views of the subpatch classes of the kernel catalog: the subpatch block
// views and the views of the pin blocks inside an inner patch; null for any
// other class.
CBlockView* CreateSubpatchObjectView(const char* classId);

}  // namespace qev::editor
