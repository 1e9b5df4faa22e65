#pragma once
// ColorToRgb ("ColorToRGB"): one colour, given as RGB or HSV fractions, RGB
// or HSV integers (0 to 255) or one RGB colour value, written as RGB
// fractions, RGB integers or one RGB colour value, once per activation.
// Nothing is clamped. Changing either form rebuilds that side's pins and
// switches the block's picture; a running block keeps reading and writing
// the pins it bound at Init until its next Init.
//
// Inputs:     by InputType: InputR, InputG, InputB (double or int), InputRGB
//             (rgbcolor), or InputH, InputS, InputV (double or int)
// Outputs:    by OutputType: OutputR, OutputG, OutputB (double or int), or
//             Output (rgbcolor)
// Parameters: InputType (0 RGB fractions, 1 RGB integers, 2 RGB colour,
//             3 HSV fractions, 4 HSV integers), OutputType (0 RGB fractions,
//             1 RGB integers, 2 RGB colour; the default)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

struct RgbTriple {
    double red;
    double green;
    double blue;
};

// HSV fractions (the hue a fraction of the circle, 1.0 the same as 0) in RGB
// fractions; nothing is clamped, and hues beyond 0 to 1 take the last sixth's
// order.
constexpr RgbTriple HsvToRgb(double hue, double saturation, double value)
{
    if (saturation == 0.0)
        return {value, value, value};
    double d = hue * 6.0;
    if (d == 6.0)
        d = 0.0;
    const auto i = static_cast<std::int32_t>(d);
    const double f = d - i;
    const double p = (1.0 - saturation) * value;
    const double q = (1.0 - f * saturation) * value;
    const double t = (1.0 - (1.0 - f) * saturation) * value;
    switch (i) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}

class ColorToRGB final : public CImagingBlock {
public:
    enum EInputForm : std::int32_t {
        kInputRgbFractions = 0,
        kInputRgbIntegers = 1,
        kInputRgbColor = 2,
        kInputHsvFractions = 3,
        kInputHsvIntegers = 4,
    };
    enum EOutputForm : std::int32_t {
        kOutputRgbFractions = 0,
        kOutputRgbIntegers = 1,
        kOutputRgbColor = 2,
    };
    static constexpr std::int32_t kInputForms = 5;
    static constexpr std::int32_t kOutputForms = 3;
    static constexpr std::int32_t kDefaultInputForm = kInputRgbFractions;
    static constexpr std::int32_t kDefaultOutputForm = kOutputRgbColor;
    static constexpr double kFullScale = 255.0;

    static constexpr bool IsHsv(std::int32_t form) { return form == kInputHsvFractions || form == kInputHsvIntegers; }
    // The module bitmap that shows the two forms.
    static constexpr std::uint32_t BitmapOf(std::int32_t inputForm, std::int32_t outputForm)
    {
        const bool colourOut = outputForm == kOutputRgbColor;
        if (inputForm == kInputRgbColor)
            return colourOut ? 105 : 106;
        if (IsHsv(inputForm))
            return colourOut ? 107 : 108;
        return colourOut ? 103 : 109;
    }

    explicit ColorToRGB(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareInputs(std::int32_t form);
    void DeclareOutputs(std::int32_t form);
    void ShowForms();

    IInt* m_inputType = nullptr;
    IInt* m_outputType = nullptr;

    // The forms and values bound at Init, read until the next Init.
    std::int32_t m_boundInputForm = -1;
    std::int32_t m_boundOutputForm = -1;
    counted<IDatatype> m_inputs[3];
    counted<IDatatype> m_outputs[3];
};

}  // namespace Qev
