#pragma once
// MatrixDisplay ("table_display_gdi"): shows a double matrix as a table in
// the block's owner-drawn area: a header row of column numbers, a header
// column of row numbers, one cell per element. The table is laid out in
// document units (a cell holds `prm_maxchar` digits of the font) and scaled
// with the display window's zoom; below 10 x 8 device pixels per cell the
// area is left white.
//
// Input:      input_table "Input Table" (double matrix; read-write: the
//             values are taken over by swapping; activates the block)
// Parameters: those of the GDI display base, then
//             prm_minchar "Min Char" (int, 3): the width of the number format
//             prm_maxchar "Max Char" (int, 9): longer texts show "#"
//             prm_digit "decimal digits" (int, 2, 0 .. 10)
//             prm_font "Font" (the font datatype's default)
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/system/display/base_gdi_display.h"
#include "catalogs/system/display/zoomed_font.h"
#include "qev/IMatrix.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

// The printf format of a cell value: "%0<width>.<digits>f", without the
// width when it is below 1, digits below 1 counted as 0.
std::string MatrixNumberFormat(std::int32_t minChars, std::int32_t digits);

class CTableDisplayGDI final : public CBaseGdiDisplay {
public:
    static constexpr std::int32_t kDefaultMinChars = 3;
    static constexpr std::int32_t kDefaultMaxChars = 9;
    static constexpr std::int32_t kDefaultDigits = 2;
    static constexpr std::int32_t kMaxDigits = 10;
    // Cell margins around the widest text, in document units.
    static constexpr std::int32_t kCellExtraWidth = 7;
    static constexpr std::int32_t kCellExtraHeight = 3;
    // The smallest cell, in device pixels, that texts are drawn in.
    static constexpr double kMinReadableWidth = 10;
    static constexpr double kMinReadableHeight = 8;
    static constexpr std::uint32_t kHeaderColour = 0xF5BE9E;  // red lowest

    explicit CTableDisplayGDI(const OBJECT_CREATIONCTX* context);
    ~CTableDisplayGDI() override;

    std::int32_t GetOwnerDrawnValue1() override { return m_cellWidth; }
    bool ReleaseDrawingResources() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void DrawContent(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                     std::int32_t areaIndex) override;

private:
    void Bind();
    // Under the lock: the number format, the cell and the document size.
    void ComputeLayout();
    std::string CellText(std::int32_t row, std::int32_t column) const;

    IDatatype* m_input = nullptr;
    IInt* m_minChars = nullptr;
    IInt* m_maxChars = nullptr;
    IInt* m_digits = nullptr;
    IFont* m_font = nullptr;
    IParameterPinSignature* m_minCharsSignature = nullptr;
    IParameterPinSignature* m_maxCharsSignature = nullptr;
    IParameterPinSignature* m_digitsSignature = nullptr;
    IParameterPinSignature* m_fontSignature = nullptr;

    std::mutex m_lock;
    counted<IDatatype> m_copy;
    std::int32_t m_cellWidth = 0;
    std::int32_t m_cellHeight = 0;
    std::string m_format;
    bool m_layoutChanged = false;
    CZoomedFont m_zoomedFont;
};

}  // namespace Qev
