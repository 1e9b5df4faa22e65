#include "catalogs/base_strings/format_time_as_string.h"

#include <exception>

#include "catalogs/base_strings/strings_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/kernel_time_texts.h"

namespace Qev {

using namespace strings;

namespace {
struct Preset {
    int itemID;
    const char* format;
};
constexpr Preset kPresets[kCustomTimeFormat] = {
    {IDS_TIME_ITEM_HMS_MS, "%4_H:%2M:%2S.%3m"},
    {IDS_TIME_ITEM_HMS, "%4_H:%2M:%2S"},
    {IDS_TIME_ITEM_HM, "%4_H:%2M"},
    {IDS_TIME_ITEM_MS, "%6_m"},
    {IDS_TIME_ITEM_100NS, "%10_d"},
    {IDS_TIME_ITEM_PAL, "%4_H:%2M:%2S/%2p"},
    {IDS_TIME_ITEM_PAL_SUBFRAMES, "%4_H:%2M:%2S/%2p::%2*100s"},
    {IDS_TIME_ITEM_NTSC, "%4_H:%2M:%2S/%2f"},
    {IDS_TIME_ITEM_NTSC_SUBFRAMES, "%4_H:%2M:%2S/%2f::%2*120s"},
};
}  // namespace

const char* strings::TimeFormatOf(std::int32_t selection, const char* custom)
{
    if (selection >= 0 && selection < kCustomTimeFormat)
        return kPresets[selection].format;
    return selection == kCustomTimeFormat ? custom : "";
}

CFormatTimeAsStringImpl::CFormatTimeAsStringImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"time"});
}

void CFormatTimeAsStringImpl::InitSignature()
{
    pin_info format("string_format");
    format.name(IDS_TIME_FORMAT).description(IDS_TIME_FORMAT_DESCRIPTION);
    combo_layout& items = format.combo(kTimeFormatCount, true, true);
    for (std::int32_t i = 0; i < kCustomTimeFormat; ++i)
        items.item(i, kPresets[i].itemID);
    items.item(kCustomTimeFormat, IDS_TIME_ITEM_CUSTOM);
    m_selection = RegisterIntParameter(format, m_selectionDefault);
    RegisterParameter(pin_info("custom_format_string")
                          .name(IDS_CUSTOM_FORMAT_STRING)
                          .description(IDS_CUSTOM_FORMAT_HELP)
                          .type_catalog_id(kKernel)
                          .type_class_id("string"));
    m_custom = GetParameterDatatype<IString>("custom_format_string");
    RegisterKernelInput(pin_info("time").name(IDS_TIME).description(IDS_TIME), "time");
    RegisterKernelOutput(pin_info("string").name(IDS_TIME_STRING).description(IDS_TIME_STRING), "string");
}

void CFormatTimeAsStringImpl::DoneSignature()
{
    m_selection = nullptr;
    m_custom = nullptr;
}

void CFormatTimeAsStringImpl::CheckSignature()
{
    m_selection = GetParameterDatatype<IInt>("string_format");
    if (GetComboLayout("string_format")->GetItemCount() != kTimeFormatCount) {
        if (m_selection->GetValue() == kOlderCustomFormat) {
            m_selectionDefault = kCustomTimeFormat;
            m_selection->SetValue(kCustomTimeFormat);
        }
        throw CLogicExceptionImpl();
    }
    m_custom = GetParameterDatatype<IString>("custom_format_string");
    GetInputSignature("time");
    GetOutputSignature("string");
}

bool CFormatTimeAsStringImpl::OnInit()
{
    return GuardInit(
        [&] {
            m_input = GetInputDatatype<ITime>("time");
            m_output = GetOutputDatatype<IString>("string");
            return true;
        },
        LoadResourceString(IDS_INITIALIZATION_FAILED));
}

bool CFormatTimeAsStringImpl::OnExecute()
{
    try {
        const TIME value = m_input->GetValue();
        const std::string text = FormatTime(value, TimeFormatOf(m_selection->GetValue(), m_custom->GetValue()));
        m_output->SetValue(text.c_str());
        CopyTimeAttributes(m_output, m_input);
        Stamp(m_output);
    } catch (const std::exception& e) {
        PostError(e.what());
    } catch (const ILogicException& e) {
        PostError(e.GetDescription());
    }
    return true;
}

}  // namespace Qev
