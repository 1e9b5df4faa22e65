#include "catalogs/base/special_char.h"

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

char CSpecialChar::CharacterOf(std::int32_t type)
{
    switch (type) {
    case kLineFeed:
        return '\n';
    case kCarriageReturn:
        return '\r';
    case kTab:
        return '\t';
    case kSpace:
        return ' ';
    default:
        return 0;
    }
}

CSpecialChar::CSpecialChar(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({}, true); }

void CSpecialChar::InitSignature()
{
    pin_info type("Type");
    type.name(IDS_SPECIAL_CHAR_TYPE)
        .description(IDS_SPECIAL_CHAR_TYPE_DESCRIPTION)
        .design_time(true)
        .run_time(true)
        .combo(4, true, true)
        .item(kLineFeed, "\\n")
        .item(kCarriageReturn, "\\r")
        .item(kTab, "\\t")
        .item(kSpace, "SPACE");
    m_type = RegisterIntParameter(type, kDefaultType);
    RegisterKernelOutput(pin_info("Output").name(IDS_SPECIAL_CHAR_OUTPUT).description(IDS_SPECIAL_CHAR_OUTPUT_DESCRIPTION),
                         "string");
}

void CSpecialChar::CheckSignature()
{
    GetOutputSignature("Output");
    m_type = GetParameterDatatype<IInt>("Type");
}

void CSpecialChar::DoneSignature() { m_type = nullptr; }

void CSpecialChar::OnChangedParameter(const std::string&)
{
    try {
        if (IsRunning())
            RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CSpecialChar::OnInit()
{
    return Guarded(
        [&] {
            m_output = GetOutputDatatype<IString>("Output");
            GetSchedulingInfo()->SetEventBasedActivation(true);
            GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
            return true;
        },
        false);
}

bool CSpecialChar::OnExecute()
{
    return Guarded(
        [&] {
            if (const char c = CharacterOf(m_type->GetValue())) {
                const char text[] = {c, '\0'};
                m_output->SetValue(text);
            }
            Stamp(m_output);
            return true;
        },
        true);
}

void CSpecialChar::OnDone() { m_output = nullptr; }

}  // namespace Qev
