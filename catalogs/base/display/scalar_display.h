#pragma once
// ScalarDisplay ("Display"): shows the current values of 1 to 16 scalar
// inputs (int, double or bool) as rows of text in its display area, each with
// its label on the left and the value right-aligned, in the chosen font. An
// owner-drawn block: the host's display window asks it to paint.
//
// Inputs:     Input000, Input001, ... "Input <i>" (any datatype of catalog
//             "kernel"; Init refuses all but int, double and bool; each
//             activates the block)
// Parameters: nInput "Number of inputs" (int in [1, 16], 1; design time only)
//             LabelFont "Font" (font)
//             DisplayNDD "Decimal digits" (int, 10; held to [0, 20]): the
//             digits behind the point, cut, not rounded
//
// Labels start as "Input <i>", are edited in the label dialog (its model in
// display_labels.h; the dialog itself is the editor's) and are kept while the
// patch starts and runs; they are not stored with the patch.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base/base_block.h"
#include "catalogs/base/display/display_labels.h"
#include "common/drawing/canvas.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CDisplay final : public base::CBaseBlock {
public:
    explicit CDisplay(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultInputs = 1;
    static constexpr std::int32_t kMaxInputs = 16;
    static constexpr std::int32_t kDefaultDecimals = 10;
    static constexpr int kDocumentWidth = 99;
    static constexpr int kDocumentHeight = 15;

    bool HasCustomWindow() override { return true; }
    HWND CreateCustomWindow(HWND parent) override;
    void DestroyCustomWindow() override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                            std::int32_t areaIndex) override;

    // The label dialog's model while the dialog is open, else null.
    base::CDisplayLabelEditor* LabelEditor() { return m_editor.get(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Kind : std::int32_t { kInt = 0, kDouble = 1, kBool = 2 };
    struct Row {
        std::string label;
        double value = 0.0;
        Kind kind = kDouble;
    };

    void AddRow(std::int32_t index);
    void RemoveRow(std::int32_t index);
    void TakeFont();
    void Repaint();

    IInt* m_inputCount = nullptr;
    IFont* m_font = nullptr;
    IInt* m_decimals = nullptr;
    std::recursive_mutex m_rowsMutex;
    std::vector<Row> m_rows;
    std::vector<IDatatype*> m_inputs;
    tqc::draw::FontSpec m_fontSpec;
    std::unique_ptr<base::CDisplayLabelEditor> m_editor;
    HWND m_editorParent = nullptr;
};

}  // namespace Qev
