#include "catalogs/patch_storage_qevx/standard_attributes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev::qevx {

namespace {

using S = IBlockSignatureOperations;

const StandardAttribute kRunTime[] = {
    {"active", &S::GetActiveStatusParameter, ValueKind::Bool, StandardParameter::ActiveStatus},
    {"sync-in_mode", &S::GetSyncInModeParameter, ValueKind::Int, StandardParameter::SyncInMode},
    {"run_level", &S::GetRunLevelParameter, ValueKind::Int, StandardParameter::RunLevel},
    {"log_info", &S::GetLogLevelParameter, ValueKind::Int, StandardParameter::LogLevel},
};

const StandardAttribute kWindow[] = {
    {"window_title", &S::GetWindowTitleParameter, ValueKind::Text},
    {"window_rect_x", &S::GetWindowRectXParameter, ValueKind::Int},
    {"window_rect_y", &S::GetWindowRectYParameter, ValueKind::Int},
    {"window_rect_width", &S::GetWindowRectWidthParameter, ValueKind::Int},
    {"window_rect_height", &S::GetWindowRectHeightParameter, ValueKind::Int},
    {"window_docked", &S::GetWindowDockedParameter, ValueKind::Bool},
    {"window_full_screen", &S::GetWindowFullScreenParameter, ValueKind::Bool},
    {"window_full_screen_monitor_index", &S::GetWindowFullScreenMonitorIndexParameter, ValueKind::Int},
    {"window_zoom", &S::GetWindowZoomParameter, ValueKind::Double},
    {"window_keep_aspect_ratio", &S::GetWindowKeepAspectRatioParameter, ValueKind::Bool},
    {"window_horizontal_scroll_pos", &S::GetWindowHorizontalScrollPosParameter, ValueKind::Double},
    {"window_vertical_scroll_pos", &S::GetWindowVerticalScrollPosParameter, ValueKind::Double},
    {"window_title_bar_visible", &S::GetWindowTitleVisibleParameter, ValueKind::Bool},
    {"window_refresh_rate_mode", &S::GetWindowRefreshRateModeParameter, ValueKind::Int},
    {"window_refresh_rate_min_interval", &S::GetWindowRefreshRateMinIntervalParameter, ValueKind::Time},
    {"window_refresh_rate_max_frequency", &S::GetWindowRefreshRateMaxFrequencyParameter, ValueKind::Double},
    {"window_fit_mode", &S::GetFitModeParameter, ValueKind::Int},
};

template <class T>
T& ValueOf(IParameterPinSignature* parameter)
{
    return *MustCast<T>(parameter->GetDatatype());
}

[[noreturn]] void ThrowBadText(const char* id, const std::string& text)
{
    throw CLogicExceptionImpl("Invalid value \"%s\" for the standard parameter %s.\n", text.c_str(), id);
}

template <class T>
bool ParseWhole(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && last == end;
}

bool ParseDouble(const std::string& text, double& value)
{
    if (text == "nan" || text == "NAN" || text == "-nan") {
        value = text[0] == '-' ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == "infinity" || text == "INFINITY" || text == "-infinity" || text == "-INFINITY") {
        value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    return ParseWhole(text, value);
}

// A bool or int value from its text; the id names the parameter when the text is refused.
std::int32_t IntegralValue(ValueKind kind, const std::string& text, const char* id)
{
    if (kind == ValueKind::Bool) {
        if (text != "1" && text != "0")
            ThrowBadText(id, text);
        return text == "1" ? 1 : 0;
    }
    std::int32_t value = 0;
    double real = 0;
    if (!ParseWhole(text, value)) {
        if (!ParseDouble(text, real) || !std::isfinite(real) || std::trunc(real) < INT32_MIN ||
            std::trunc(real) > INT32_MAX)
            ThrowBadText(id, text);
        value = static_cast<std::int32_t>(std::trunc(real));
    }
    return value;
}

CBlockSignatureImpl* Holder(IBlockSignatureOperations& signature, const StandardAttribute& attribute)
{
    return attribute.held == StandardParameter::Count ? nullptr : ExactBlockSignature(&signature);
}

}  // namespace

std::span<const StandardAttribute> RunTimeAttributes() { return kRunTime; }

std::span<const StandardAttribute> WindowAttributes() { return kWindow; }

std::string StandardValueText(IParameterPinSignature* parameter, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Bool:
        return BoolText(ValueOf<IBool>(parameter).GetValue());
    case ValueKind::Int:
        return std::to_string(ValueOf<IInt>(parameter).GetValue());
    case ValueKind::Double:
        return DoubleText(ValueOf<IDouble>(parameter).GetValue());
    case ValueKind::Time:
        return std::to_string(ValueOf<ITime>(parameter).GetValue());
    case ValueKind::Text:
        break;
    }
    const char* text = ValueOf<IString>(parameter).GetValue();
    return text ? text : "";
}

void SetStandardValue(IParameterPinSignature* parameter, ValueKind kind, const std::string& text)
{
    switch (kind) {
    case ValueKind::Bool:
        ValueOf<IBool>(parameter).SetValue(IntegralValue(kind, text, parameter->GetID()) != 0);
        return;
    case ValueKind::Int:
        ValueOf<IInt>(parameter).SetValue(IntegralValue(kind, text, parameter->GetID()));
        return;
    case ValueKind::Double: {
        double value = 0;
        if (!ParseDouble(text, value))
            value = 0;
        ValueOf<IDouble>(parameter).SetValue(value);
        return;
    }
    case ValueKind::Time: {
        TIME value = 0;
        if (!ParseWhole(text, value))
            ThrowBadText(parameter->GetID(), text);
        ValueOf<ITime>(parameter).SetValue(value);
        return;
    }
    case ValueKind::Text:
        ValueOf<IString>(parameter).SetValue(text.c_str());
        return;
    }
}

bool StandardValueText(IBlockSignatureOperations& signature, const StandardAttribute& attribute, std::string& text)
{
    if (const CBlockSignatureImpl* holder = Holder(signature, attribute)) {
        const std::int32_t value = holder->StandardValue(attribute.held);
        text = attribute.kind == ValueKind::Bool ? BoolText(value != 0) : std::to_string(value);
        return true;
    }
    IParameterPinSignature* parameter = (signature.*attribute.parameter)();
    if (!parameter)
        return false;
    text = StandardValueText(parameter, attribute.kind);
    return true;
}

bool SetStandardValue(IBlockSignatureOperations& signature, const StandardAttribute& attribute,
                      const std::string& text)
{
    if (CBlockSignatureImpl* holder = Holder(signature, attribute)) {
        holder->SetStandardValue(attribute.held,
                                 IntegralValue(attribute.kind, text, StandardParameterID(attribute.held)));
        return true;
    }
    IParameterPinSignature* parameter = (signature.*attribute.parameter)();
    if (!parameter)
        return false;
    SetStandardValue(parameter, attribute.kind, text);
    return true;
}

}  // namespace Qev::qevx
