#include "catalogs/base_strings/format_double_as_string.h"

#include <cmath>
#include <locale>

#include <boost/format.hpp>

#include "catalogs/base_strings/strings_messages.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace strings;

namespace {
// Numbers are written in the classic locale: patches and peers read them.
std::string Formatted(const std::string& format, double value)
{
    return (boost::format(format, std::locale::classic()) % value).str();
}
}  // namespace

CFormatDoubleAsStringImpl::CFormatDoubleAsStringImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input"});
}

void CFormatDoubleAsStringImpl::InitSignature()
{
    pin_info format("string_format");
    format.name(IDS_DOUBLE_FORMAT).description(IDS_DOUBLE_FORMAT_DESCRIPTION);
    format.combo(kFormatCount, true, true).item(kExponential, IDS_EXPONENTIAL).item(kDotted, IDS_DOTTED);
    m_format = RegisterIntParameter(format, kDotted);
    pin_info precision("precision");
    precision.name(IDS_PRECISION).description(IDS_PRECISION_DESCRIPTION);
    precision.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxFractionDigits, true).bounds(BOUNDED_COUNT, limits::kMaxFractionDigits);
    m_precision = RegisterIntParameter(precision, kDefaultPrecision);
    RegisterKernelInput(pin_info("input").name(IDS_DOUBLE_INPUT).description(IDS_DOUBLE_INPUT_DESCRIPTION), "double");
    RegisterKernelOutput(pin_info("output").name(IDS_DOUBLE_OUTPUT).description(IDS_DOUBLE_OUTPUT_DESCRIPTION),
                         "string");
}

void CFormatDoubleAsStringImpl::DoneSignature()
{
    m_format = nullptr;
    m_precision = nullptr;
}

void CFormatDoubleAsStringImpl::CheckSignature()
{
    m_format = GetParameterDatatype<IInt>("string_format");
    m_precision = GetParameterDatatype<IInt>("precision");
    GetInputSignature("input");
    GetOutputSignature("output");
}

bool CFormatDoubleAsStringImpl::OnInit()
{
    return GuardPlain<ILogicException>(
        [&] {
            m_input = GetInputDatatype<IDouble>("input");
            m_output = GetOutputDatatype<IString>("output");
            return true;
        },
        false);
}

bool CFormatDoubleAsStringImpl::OnExecute()
{
    return GuardPlain<IException>(
        [&] {
        const double x = m_input->GetValue();
        const std::int32_t format = m_format->GetValue();
        std::string text;
        if (format == kDotted)
            text = Formatted((boost::format("%%.%df") % m_precision->GetValue()).str(), x);
        else if (std::isnan(x))
            text = LoadResourceString(IDS_NOT_A_NUMBER);
        else if (std::isinf(x))
            text = LoadResourceString(IDS_INFINITE);
        else if (format == kExponential)
            text = Formatted("%e", x);
        else
            throw CLogicExceptionImpl();
        m_output->SetValue(text.c_str());
        Stamp(m_output);
        return true;
        },
        true);
}

void CFormatDoubleAsStringImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
