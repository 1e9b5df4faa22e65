#include "hosts/controls/proptree/row_refusals.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"

namespace tqc {

namespace {

std::string Text(const CTQString& text) { return text.GetString() != nullptr ? text.GetString() : ""; }

// The domain with each absent bound at the end of the type's range, so that
// the bounds said are those the row keeps.
template <class T>
std::string BoundsOf(CTQDomainT<T> domain)
{
    if (domain.lowerType == CTQDomainT<T>::bdNone) {
        domain.lowerType = CTQDomainT<T>::bdInclusive;
        domain.lower = std::numeric_limits<T>::lowest();
    }
    if (domain.upperType == CTQDomainT<T>::bdNone) {
        domain.upperType = CTQDomainT<T>::bdInclusive;
        domain.upper = std::numeric_limits<T>::max();
    }
    return Text(domain.GetText());
}

std::string RealRule(const CTQDomainT<double>& domain)
{
    const bool bounded = domain.lowerType != CTQDomainT<double>::bdNone || domain.upperType != CTQDomainT<double>::bdNone;
    return bounded ? "a number in " + Text(domain.GetText()) : "a number";
}

template <class T>
std::string MatrixRule(const CTQPropertyMatrixT<T>& matrix, const char* element)
{
    std::string rule = std::string("rows of ") + element +
                       " of one length, the numbers of a row separated by spaces and the rows by ';'";
    if (matrix.GetFixedRows() != 0)
        rule += ", " + std::to_string(matrix.GetFixedRows()) + " rows";
    if (matrix.GetFixedColumns() != 0)
        rule += ", " + std::to_string(matrix.GetFixedColumns()) + " columns";
    return rule;
}

std::string PartCaption(const CTQProperty& property, int index)
{
    const CTQPropertySet& parts = property.GetChildren();
    return index < parts.GetCount() ? Text(parts.GetProperty(index)->GetCaption()) : std::string();
}

// The form and bounds of what the row takes; empty for a kind with no rule to tell.
std::string RuleOf(const CTQProperty& property)
{
    switch (property.GetKind()) {
    case CTQProperty::pkInteger:
        return "a whole number in " + BoundsOf(static_cast<const CTQProperty_Integer&>(property).GetDomain());
    case CTQProperty::pkLongInteger:
        return "a whole number in " + BoundsOf(static_cast<const CTQProperty_LongInteger&>(property).GetDomain());
    case CTQProperty::pkReal: return RealRule(static_cast<const CTQProperty_Real&>(property).GetDomain());
    case CTQProperty::pkPointReal:
    case CTQProperty::pkSizeReal: {
        const auto& pair = static_cast<const CTQPropertyTwoReals&>(property);
        return "two numbers separated by ';', " + PartCaption(property, 0) + " " + RealRule(pair.GetXDomain()) +
               " and " + PartCaption(property, 1) + " " + RealRule(pair.GetYDomain());
    }
    case CTQProperty::pkMatrixReal:
        return MatrixRule(static_cast<const CTQProperty_MatrixReal&>(property), "numbers");
    case CTQProperty::pkMatrixInt:
        return MatrixRule(static_cast<const CTQProperty_MatrixInt&>(property), "whole numbers");
    case CTQProperty::pkString: {
        const std::int32_t most = static_cast<const CTQProperty_String&>(property).GetMaxLength();
        return most > 0 ? "a text of at most " + std::to_string(most) + " bytes" : std::string();
    }
    default: return {};
    }
}

}  // namespace

CTQString RefusalText(const CTQProperty& property, const char* typed)
{
    // A password is not repeated where it can be read.
    const bool hidden = property.GetKind() == CTQProperty::pkString &&
                        static_cast<const CTQProperty_String&>(property).IsPassword();
    std::string text = Text(property.GetCaption()) + ": " +
                       (hidden ? std::string("the text") : "\"" + std::string(typed != nullptr ? typed : "") + "\"") +
                       " is refused";
    if (const std::string rule = RuleOf(property); !rule.empty())
        text += ": the row takes " + rule;
    return CTQString(text.c_str());
}

bool IntegerTextInRange(const char* text, CTQValue::EValueType type)
{
    if (type != CTQValue::vtInt && type != CTQValue::vtLongInt)
        return true;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    if (errno == ERANGE)
        return false;
    return type == CTQValue::vtLongInt ||
           (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max());
}

}  // namespace tqc
