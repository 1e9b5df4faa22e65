#include "kernel/datatypes/interval_domains.h"

#include <limits>
#include <string>
#include <vector>

#include "common/text/escaped_list.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

std::string LimitText(std::int32_t value) { return datatypes::FormatInt(value); }
std::string LimitText(double value) { return datatypes::FormatDouble(value); }
bool ParseLimit(const std::string& text, std::int32_t& value) { return datatypes::ParseInt32(text, value); }
bool ParseLimit(const std::string& text, double& value) { return datatypes::ParseDouble(text, value); }

}  // namespace

template <class I, class T>
char* CIntervalDomainImpl<I, T>::SerializeAsText()
{
    try {
        const std::string parts[] = {LimitText(m_minimum), datatypes::FormatInt(m_minimumKind), LimitText(m_maximum),
                                     datatypes::FormatInt(m_maximumKind)};
        return datatypes::DuplicateText(tqc::JoinEscaped(parts, 4, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

template <class I, class T>
bool CIntervalDomainImpl<I, T>::UnserializeFromText(const char* text)
{
    try {
        const std::vector<std::string> parts = tqc::SplitEscaped(text ? text : "", kSeparator, kEscape);
        T minimum{};
        T maximum{};
        std::int32_t minimumKind = 0;
        std::int32_t maximumKind = 0;
        if (parts.size() != 4 || !ParseLimit(parts[0], minimum) || !datatypes::ParseInt32(parts[1], minimumKind) ||
            !ParseLimit(parts[2], maximum) || !datatypes::ParseInt32(parts[3], maximumKind))
            return false;
        SetBounds(minimum, minimumKind, maximum, maximumKind);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template <class I, class T>
void CIntervalDomainImpl<I, T>::CopyFrom(ISerialize* other)
{
    const I& that = *CheckCastResult(dynamic_cast<I*>(other));
    T minimum{};
    T maximum{};
    std::int32_t minimumKind = 0;
    std::int32_t maximumKind = 0;
    that.GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    SetBounds(minimum, minimumKind, maximum, maximumKind);
}

template class CIntervalDomainImpl<IIntDomain, std::int32_t>;
template class CIntervalDomainImpl<IDoubleDomain, double>;

// ---- Int domain ---------------------------------------------------------------

CIntDomainImpl::CIntDomainImpl(const OBJECT_CREATIONCTX* context) : CIntervalDomainImpl(context) {}

bool CIntDomainImpl::IsValid(IDatatype* datatype)
{
    const std::int32_t value = CheckCastResult(dynamic_cast<IInt*>(datatype))->GetValue();
    return !(HasMin() && value < m_minimum) && !(HasMax() && value > m_maximum);
}

void CIntDomainImpl::Clamp(IDatatype* datatype)
{
    IInt& target = *CheckCastResult(dynamic_cast<IInt*>(datatype));
    std::int32_t value = target.GetValue();
    if (HasMin() && value < m_minimum)
        value = m_minimum;
    if (HasMax() && value > m_maximum)
        value = m_maximum;
    target.SetValue(value);
}

// ---- Double domain ------------------------------------------------------------

CDoubleDomainImpl::CDoubleDomainImpl(const OBJECT_CREATIONCTX* context) : CIntervalDomainImpl(context) {}

double CDoubleDomainImpl::LowerThreshold() const
{
    return IsMinExclusive() ? m_minimum + std::numeric_limits<double>::epsilon() : m_minimum;
}

double CDoubleDomainImpl::UpperThreshold() const
{
    return IsMaxExclusive() ? m_maximum - std::numeric_limits<double>::epsilon() : m_maximum;
}

bool CDoubleDomainImpl::IsValid(IDatatype* datatype)
{
    const double value = CheckCastResult(dynamic_cast<IDouble*>(datatype))->GetValue();
    return !(HasMin() && value < LowerThreshold()) && !(HasMax() && value > UpperThreshold());
}

void CDoubleDomainImpl::Clamp(IDatatype* datatype)
{
    IDouble& target = *CheckCastResult(dynamic_cast<IDouble*>(datatype));
    double value = target.GetValue();
    if (HasMin() && value < LowerThreshold())
        value = LowerThreshold();
    if (HasMax() && value > UpperThreshold())
        value = UpperThreshold();
    target.SetValue(value);
}

}  // namespace Qev
