#include "catalogs/gesture/expressivity_space/potential_parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "catalogs/gesture/expressivity_space/potentials_base_block.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace {

using Type = PotentialParameter::Type;

// One field of a kind's text, read without a locale: an int, or a real
// number at single precision.
bool ReadField(std::string_view token, bool integer, double& value)
{
    const char* end = token.data() + token.size();
    if (integer) {
        std::int32_t n = 0;
        const auto [at, error] = std::from_chars(token.data(), end, n);
        value = n;
        return error == std::errc() && at == end;
    }
    float x = 0;
    const auto [at, error] = std::from_chars(token.data(), end, x);
    value = x;
    return error == std::errc() && at == end;
}

}  // namespace

CPotentialParameters::CPotentialParameters(CPotentialsBaseBlock& owner,
                                           std::span<const PotentialParameter> parameters)
    : m_owner(&owner), m_parameters(parameters), m_bound(parameters.size(), nullptr)
{
}

void CPotentialParameters::Declare()
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const PotentialParameter& p = m_parameters[i];
        pin_info info(p.id);
        info.name(p.name).description(p.description).enabled(p.enabledBy == nullptr);
        if (p.type == Type::Double && (p.hasLower || p.hasUpper)) {
            auto& domain = info.double_domain(true);
            if (p.hasLower)
                domain.lower_bound(p.lower, p.lowerInclusive);
            if (p.hasUpper)
                domain.upper_bound(p.upper, p.upperInclusive);
        } else if (p.type == Type::Int && (p.hasLower || p.hasUpper)) {
            auto& domain = info.int_domain(true);
            if (p.hasLower)
                domain.lower_bound(static_cast<std::int32_t>(p.lower), p.lowerInclusive);
            if (p.hasUpper)
                domain.upper_bound(static_cast<std::int32_t>(p.upper), p.upperInclusive);
        }
        if (p.type == Type::Double)
            m_bound[i] = m_owner->RegisterDoubleParameter(info, p.defaultValue);
        else if (p.type == Type::Bool)
            m_bound[i] = m_owner->RegisterBoolParameter(info, p.defaultValue != 0.0);
        else
            m_bound[i] = m_owner->RegisterIntParameter(info, static_cast<std::int32_t>(p.defaultValue));
    }
}

void CPotentialParameters::Bind()
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const PotentialParameter& p = m_parameters[i];
        if (p.type == Type::Double)
            m_bound[i] = m_owner->GetParameterDatatype<IDouble>(p.id);
        else if (p.type == Type::Bool)
            m_bound[i] = m_owner->GetParameterDatatype<IBool>(p.id);
        else
            m_bound[i] = m_owner->GetParameterDatatype<IInt>(p.id);
    }
}

void CPotentialParameters::Release() { std::fill(m_bound.begin(), m_bound.end(), nullptr); }

void CPotentialParameters::Remove()
{
    for (const PotentialParameter& p : m_parameters)
        m_owner->RemoveParameter(p.id);
    Release();
}

double CPotentialParameters::Value(const char* id) const
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (std::string_view(m_parameters[i].id) != id)
            continue;
        IDatatype* bound = m_bound[i];
        switch (m_parameters[i].type) {
        case Type::Double:
            return interface_cast<IDouble>(bound)->GetValue();
        case Type::Bool:
            return interface_cast<IBool>(bound)->GetValue() ? 1.0 : 0.0;
        case Type::Int:
            return interface_cast<IInt>(bound)->GetValue();
        }
    }
    throw CLogicExceptionImpl();
}

void CPotentialParameters::OnChangedParameter(const std::string& id)
{
    for (const PotentialParameter& p : m_parameters)
        if (p.enabledBy && id == p.enabledBy)
            m_owner->EnableParameter(p.id, Flag(p.enabledBy));
}

std::string CPotentialParameters::Text() const
{
    std::string text;
    for (const PotentialParameter& p : m_parameters) {
        const double value = Value(p.id);
        text += ' ';
        text += p.type == Type::Double ? datatypes::FormatFixed(static_cast<float>(value), 6)
                                       : datatypes::FormatInt(static_cast<std::int64_t>(value));
    }
    return text;
}

void CPotentialParameters::SetFromText(const std::string& text)
{
    std::vector<double> values;
    if (text != kKindTextNotAvailable) {
        std::string_view rest = text;
        for (const PotentialParameter& p : m_parameters) {
            rest = datatypes::TrimSpaces(rest);
            const std::size_t blank = rest.find_first_of(" \t\r\n");
            const std::string_view token = rest.substr(0, blank);
            double value = 0.0;
            if (token.empty() || !ReadField(token, p.type != Type::Double, value))
                break;
            values.push_back(value);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
        }
    }
    const bool parsed = values.size() == m_parameters.size();
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const PotentialParameter& p = m_parameters[i];
        const double value = parsed ? values[i] : static_cast<double>(static_cast<float>(p.defaultValue));
        // A saved value that is no finite number (a file edited by hand)
        // leaves the parameter as the signature has it: no lab takes it. A
        // finite one past the domain is the lab's to take (a time constant of
        // 0 counts as 1).
        if (!std::isfinite(value)) {
            m_owner->NotifyWarning("The saved value %g of parameter \"%s\" is no finite number and is not kept.\n",
                                   value, p.id);
            continue;
        }
        if (p.type == Type::Double)
            interface_cast<IDouble>(m_bound[i])->SetValue(value);
        else if (p.type == Type::Bool)
            interface_cast<IBool>(m_bound[i])->SetValue(value != 0.0);
        else
            interface_cast<IInt>(m_bound[i])->SetValue(static_cast<std::int32_t>(value));
    }
    for (const PotentialParameter& p : m_parameters)
        if (p.enabledBy)
            m_owner->GetParameterSignature(p.id)->SetEnabled(Flag(p.enabledBy));
}

}  // namespace Qev
