#include "catalogs/base_strings/format_date_as_string.h"

#include <locale>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "catalogs/base_strings/strings_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/kernel_time_texts.h"

namespace Qev {

using namespace strings;

namespace {

constexpr const char* kCustomDescription =
    "For the boost syntax see: "
    "https://www.boost.org/doc/libs/release/doc/html/date_time/date_time_io.html#date_time.format_flags\n"
    "For the Qevra syntax, see FormatTimeAsString for the time part. The date part is formatted as it follows.\n"
    " + &[opts]Y Year\n"
    " + &[opts]m month (in digits)\n"
    " + &[opts]d day (in digits)\n"
    " + &M Month (English name)\n"
    " + &D Day (English name)";

boost::posix_time::ptime ToPtime(const DATETIME_VALUE& value)
{
    const boost::gregorian::date day(static_cast<unsigned short>(value.year), static_cast<unsigned short>(value.month),
                                     static_cast<unsigned short>(value.day));
    return {day, boost::posix_time::microseconds(value.timeOfDay / 10)};
}

}  // namespace

std::string strings::IsoDateText(const DATETIME_VALUE& value, bool extended)
{
    const boost::posix_time::ptime point = ToPtime(value);
    return extended ? boost::posix_time::to_iso_extended_string(point) : boost::posix_time::to_iso_string(point);
}

std::string strings::BoostDateText(const DATETIME_VALUE& value, const std::string& format)
{
    const boost::posix_time::ptime point = ToPtime(value);
    std::ostringstream text;
    text.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_facet(format.c_str())));
    text << point;
    return text.str();
}

CFormatDateAsStringImpl::CFormatDateAsStringImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"time"});
}

void CFormatDateAsStringImpl::InitSignature()
{
    pin_info format("format");
    format.name("Format type").description("Format type");
    format.combo(kDateFormatCount, true, true)
        .item(kCustomDate, "Custom")
        .item(kIsoDate, "ISO")
        .item(kExtendedIsoDate, "Extended ISO");
    m_format = RegisterIntParameter(format, kExtendedIsoDate);
    pin_info mode("format_mode");
    mode.name("Format Mode")
        .description("Specify whether the custom format string uses the boost-based syntax or the Qevra one");
    mode.combo(kDateSyntaxCount, true, true).item(kBoostSyntax, "Boost syntax").item(kQevraSyntax, "Qevra syntax");
    m_mode = RegisterIntParameter(mode, m_modeDefault);
    m_custom = RegisterStringParameter(pin_info("custom_string").name("Format String").description(kCustomDescription),
                                       kDefaultCustomFormat);
    RegisterKernelInput(pin_info("time").name("Input").description("Input date"), "datetime");
    RegisterKernelOutput(pin_info("string").name("Output").description("Output String"), "string");
}

void CFormatDateAsStringImpl::DoneSignature()
{
    m_format = nullptr;
    m_mode = nullptr;
    m_custom = nullptr;
}

void CFormatDateAsStringImpl::CheckSignature()
{
    IParameterPinSignature* mode = Signature().GetParameters()->Contains("format_mode")
                                       ? GetParameterSignature("format_mode")
                                       : nullptr;
    m_mode = mode ? dynamic_cast<IInt*>(mode->GetDatatype()) : nullptr;
    if (!m_mode) {
        // A signature of before the two syntaxes: rebuilt, it keeps the Boost one.
        m_modeDefault = kBoostSyntax;
        throw CLogicExceptionImpl();
    }
    m_format = GetParameterDatatype<IInt>("format");
    m_custom = GetParameterDatatype<IString>("custom_string");
    GetInputSignature("time");
    GetOutputSignature("string");
}

bool CFormatDateAsStringImpl::OnInit()
{
    return GuardInit(
        [&] {
            m_input = GetInputDatatype<IDateTime>("time");
            m_output = GetOutputDatatype<IString>("string");
            return true;
        },
        LoadResourceString(IDS_INITIALIZATION_FAILED));
}

bool CFormatDateAsStringImpl::OnExecute()
{
    const std::string custom = m_custom->GetValue();
    const DATETIME_VALUE& value = *m_input->GetValue();
    if (custom.empty()) {
        m_output->SetValue("");
    } else {
        switch (m_format->GetValue()) {
        case kIsoDate:
        case kExtendedIsoDate:
            m_output->SetValue(IsoDateText(value, m_format->GetValue() == kExtendedIsoDate).c_str());
            break;
        case kCustomDate:
            if (m_mode->GetValue() == kBoostSyntax) {
                try {
                    m_output->SetValue(BoostDateText(value, custom).c_str());
                } catch (const std::exception& e) {
                    NotifyError("Custom format failed: %s\n", e.what());
                    return false;
                }
            } else {
                m_output->SetValue(
                    FormatDateTime(DateValue{value.year, value.month, value.day}, value.timeOfDay, custom.c_str())
                        .c_str());
            }
            break;
        default:
            break;
        }
    }
    CopyTimeAttributes(m_output, m_input);
    Stamp(m_output);
    return true;
}

void CFormatDateAsStringImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
