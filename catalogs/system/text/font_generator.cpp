#include "catalogs/system/text/font_generator.h"

#include <algorithm>
#include <cstring>

#include <fontconfig/fontconfig.h>

#include "qev/IException.h"

namespace Qev {

namespace {

constexpr const char* kOutput = "output_font";
constexpr const char* kEscapement = "escapement";
constexpr const char* kFontName = "font_name";
constexpr const char* kHeight = "height";
constexpr const char* kItalic = "italic";
constexpr const char* kOrientation = "orientation";
constexpr const char* kStrikeOut = "strike_out";
constexpr const char* kUnderline = "underline";
constexpr const char* kWeight = "weight";
constexpr const char* kWidth = "width";

// Fontconfig's families, each font's first (English) family name, sorted
// and each once: generic names such as "Sans" are not among them.
std::vector<std::string> InstalledFamilies()
{
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                names.emplace_back(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace

CFontGenerator::CFontGenerator(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({}, true);
}

void CFontGenerator::InitSignature()
{
    m_families.clear();
    RegisterKernelOutput(pin_info(kOutput).name("Output font"), "font");
    RegisterDoubleParameter(
        pin_info(kEscapement)
            .name(kEscapement)
            .description("The angle, in tenths of degrees, between the escapement vector and the x-axis of the "
                         "device. The escapement vector is parallel to the base line of a row of text."),
        0.0);
    m_families = InstalledFamilies();
    pin_info fontName(kFontName);
    fontName.name("FontName").description("Specifies the typeface name of the font. ").design_time(true).run_time(true);
    fontName.combo(m_families, true, true);
    RegisterIntParameter(fontName, 0);
    RegisterDoubleParameter(
        pin_info(kHeight).name(kHeight).description(
            "The height, in logical units, of the font's character cell or character. The character height value "
            "(also known as the em height) is the character cell height value minus the internal-leading value."),
        kDefaultHeight);
    RegisterBoolParameter(pin_info(kItalic).name(kItalic).description("An italic font if set to TRUE."), false);
    RegisterDoubleParameter(pin_info(kOrientation)
                                .name(kOrientation)
                                .description("The angle, in tenths of degrees, between each character's base line "
                                             "and the x-axis of the device."),
                            0.0);
    RegisterBoolParameter(pin_info(kStrikeOut).name(kStrikeOut).description("A strikeout font if set to TRUE."),
                          false);
    RegisterBoolParameter(pin_info(kUnderline).name(kUnderline).description("An underlined font if set to TRUE."),
                          false);
    RegisterDoubleParameter(
        pin_info(kWeight).name(kWeight).description(
            "The weight of the font. If this value is zero, a default weight is used."),
        0.0);
    RegisterDoubleParameter(
        pin_info(kWidth).name(kWidth).description(
            "The average width, in logical units, of characters in the font. If lfWidth is zero, the aspect ratio "
            "of the device is matched against the digitization aspect ratio of the available fonts to find the "
            "closest match, determined by the absolute value of the difference."),
        0.0);
    BindParameters();
    m_fontName->SetValue(0);
    m_faceName = m_families.empty() ? std::string() : m_families.front();
}

void CFontGenerator::BindParameters()
{
    m_escapement = GetParameterDatatype<IDouble>(kEscapement);
    m_fontName = GetParameterDatatype<IInt>(kFontName);
    m_height = GetParameterDatatype<IDouble>(kHeight);
    m_italic = GetParameterDatatype<IBool>(kItalic);
    m_orientation = GetParameterDatatype<IDouble>(kOrientation);
    m_strikeOut = GetParameterDatatype<IBool>(kStrikeOut);
    m_underline = GetParameterDatatype<IBool>(kUnderline);
    m_weight = GetParameterDatatype<IDouble>(kWeight);
    m_width = GetParameterDatatype<IDouble>(kWidth);
}

void CFontGenerator::FillCombo()
{
    IComboDatatypeLayout* combo = GetComboLayout(kFontName);
    combo->SetItemCount(static_cast<std::int32_t>(m_families.size()));
    for (std::size_t i = 0; i < m_families.size(); ++i)
        combo->SetItem(static_cast<std::int32_t>(i), m_families[i].c_str());
}

void CFontGenerator::CheckSignature()
{
    GetOutputSignature(kOutput);
    BindParameters();
    m_families = InstalledFamilies();
    // The choice is kept by name: a stored patch names its face by the index
    // of the machine it was saved on.
    std::string remembered;
    IComboDatatypeLayout* combo = GetComboLayout(kFontName);
    const std::int32_t selected = m_fontName->GetValue();
    if (selected >= 0 && selected < combo->GetItemCount() && combo->GetItem(selected))
        remembered = combo->GetItem(selected);
    m_fontName->SetValue(0);
    FillCombo();
    for (std::size_t i = 0; i < m_families.size(); ++i)
        if (m_families[i] == remembered)
            m_fontName->SetValue(static_cast<std::int32_t>(i));
}

void CFontGenerator::DoneSignature()
{
    m_escapement = m_height = m_orientation = m_weight = m_width = nullptr;
    m_fontName = nullptr;
    m_italic = m_strikeOut = m_underline = nullptr;
}

void CFontGenerator::OnChangedParameter(const std::string&)
{
    RequestActivation();
}

bool CFontGenerator::OnInit()
{
    m_output = GetOutputDatatype<IFont>(kOutput);
    RequestActivation();
    return true;
}

bool CFontGenerator::OnExecute()
{
    try {
        FONT_VALUE value{};
        value.height = m_height->GetValue();
        value.width = m_width->GetValue();
        value.escapement = m_escapement->GetValue();
        value.orientation = m_orientation->GetValue();
        value.weight = m_weight->GetValue();
        value.italic = m_italic->GetValue();
        value.underline = m_underline->GetValue();
        value.strikeout = m_strikeOut->GetValue();
        // A list that has become shorter than the index stored gives the
        // first family.
        const std::int32_t index = m_fontName->GetValue();
        if (index >= 0 && static_cast<std::size_t>(index) < m_families.size())
            m_faceName = m_families[static_cast<std::size_t>(index)];
        else
            m_faceName = m_families.empty() ? std::string() : m_families.front();
        std::strncpy(value.faceName, m_faceName.c_str(), sizeof value.faceName - 1);
        m_output->SetValue(&value);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

}  // namespace Qev
