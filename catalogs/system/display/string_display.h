#pragma once
// StringDisplay ("string_display"): draws the text of its string input line
// by line in the block's owner-drawn area, with a font, colours and a
// horizontal alignment. Lines are split at runs of '\n' and '\r'; a tab
// stands for eight spaces. The document is `number_of_columns` x
// `number_of_lines` character cells of the font.
//
// Input:      string "Input string" (string; activates the block)
// Parameters: font "Font" (Times new Roman, height 20, width 10)
//             color "Color" (black), background_color "Background color"
//             (white)
//             number_of_lines "Number of lines" (int, 1, at least 1)
//             number_of_columns "Number of columns" (int, 20, at least 1)
//             aligment "Horizontal alignment" (0 near, 1 center, 2 far; 1)
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/display/zoomed_font.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

// The lines a text is drawn in: split at runs of '\n' and '\r' (a run at
// either end gives an empty line there), tabs as eight spaces.
std::vector<std::string> DisplayLines(const std::string& text);

class CStringDisplayImpl final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultLines = 1;
    static constexpr std::int32_t kDefaultColumns = 20;
    static constexpr std::int32_t kDefaultAlignment = 1;
    // A character cell of a font of height and width 0.
    static constexpr int kDefaultCellWidth = 10;
    static constexpr int kDefaultCellHeight = 16;
    // Height over width of a character cell.
    static constexpr double kCellAspect = 1.6;

    explicit CStringDisplayImpl(const OBJECT_CREATIONCTX* context);
    ~CStringDisplayImpl() override;

    SIZE GetDocumentSize() override;
    bool InvalidateDrawingResources(std::int32_t window) override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t areaIndex) override;
    bool ReleaseDrawingResources() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // What the drawing reads of the parameters.
    struct Settings {
        FONT_VALUE font{};
        RGB_COLOR_VALUE color{};
        RGB_COLOR_VALUE background{1, 1, 1};
        std::int32_t alignment = kDefaultAlignment;
    };
    void BindParameters();
    void CopySettings();
    void SetNonClientColour(const RGB_COLOR_VALUE& colour);
    void Repaint();
    void ResizeDocument();

    IString* m_input = nullptr;
    IFont* m_font = nullptr;
    IRGBColor* m_color = nullptr;
    IRGBColor* m_background = nullptr;
    IInt* m_alignment = nullptr;
    IInt* m_lines = nullptr;
    IInt* m_columns = nullptr;

    std::mutex m_lock;
    std::string m_text;
    Settings m_settings;
    bool m_settingsChanged = false;

    // The drawing side's own.
    CZoomedFont m_zoomedFont;
    bool m_brush = false;
    tqc::draw::Rgba8 m_backgroundColour{255, 255, 255, 255};
};

}  // namespace Qev
