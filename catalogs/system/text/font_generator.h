#pragma once
// FontGenerator ("font_generator"): one font value from its parameters, the
// typeface chosen among the installed font families (sorted, each once). It
// runs on request: once after Init and once after every parameter change.
//
// Output:     output_font "Output font" (font)
// Parameters: escapement (double, 0.0), font_name "FontName" (int combo of the
//             installed families, 0 = the first), height (double, -12.0),
//             italic (bool, false), orientation (double, 0.0), strike_out
//             (bool, false), underline (bool, false), weight (double, 0.0),
//             width (double, 0.0)
#include <string>
#include <vector>

#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CFontGenerator final : public CCatalogBlock {
public:
    static constexpr double kDefaultHeight = -12.0;

    explicit CFontGenerator(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void BindParameters();
    void FillCombo();

    IFont* m_output = nullptr;
    IDouble* m_escapement = nullptr;
    IInt* m_fontName = nullptr;
    IDouble* m_height = nullptr;
    IBool* m_italic = nullptr;
    IDouble* m_orientation = nullptr;
    IBool* m_strikeOut = nullptr;
    IBool* m_underline = nullptr;
    IDouble* m_weight = nullptr;
    IDouble* m_width = nullptr;

    std::vector<std::string> m_families;
    std::string m_faceName;
};

}  // namespace Qev
