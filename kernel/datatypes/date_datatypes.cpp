#include "kernel/datatypes/date_datatypes.h"

#include <exception>
#include <string>
#include <utility>

#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/calendar.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

calendar::Date DateOf(const DATE_VALUE& value) { return {value.year, value.month, value.day}; }
calendar::Date DateOf(const DATETIME_VALUE& value) { return {value.year, value.month, value.day}; }

// Day number of a validated date.
std::int64_t ValidDayNumber(const calendar::Date& date)
{
    calendar::Validate(date);
    return calendar::DayNumber(date);
}

// The point in time at whole microseconds.
std::int64_t PointInTime(const DATETIME_VALUE& value)
{
    return ValidDayNumber(DateOf(value)) * calendar::kMicrosecondsPerDay + value.timeOfDay / 10;
}

// A value read from an exactly sized block.
template <class V>
bool UnserializeExact(const SERIALIZATION_BUFFER* buffer, V& value)
{
    if (datatypes::PayloadSize(buffer) != sizeof(V))
        return false;
    return datatypes::UnserializeValue(buffer, value);
}

}  // namespace

// ---- Date ---------------------------------------------------------------------

CDateImpl::CDateImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

SERIALIZATION_BUFFER* CDateImpl::Serialize() { return datatypes::SerializeValue(m_value); }

bool CDateImpl::Unserialize(const SERIALIZATION_BUFFER* buffer) { return UnserializeExact(buffer, m_value); }

char* CDateImpl::SerializeAsText()
{
    calendar::Validate(DateOf(m_value));
    return datatypes::DuplicateText(calendar::DateText(DateOf(m_value)));
}

bool CDateImpl::UnserializeFromText(const char* text)
{
    const auto date = calendar::ParseDate(text ? text : "");
    if (!date)
        return false;
    m_value = {date->year, date->month, date->day};
    return true;
}

void CDateImpl::CopyFrom(ISerialize* other) { m_value = CheckCastResult(dynamic_cast<CDateImpl*>(other))->m_value; }

void CDateImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    std::swap(m_value, datatypes::CastToSameClass<CDateImpl>(other).m_value);
}

bool CDateImpl::NotEqual(IDatatype* other)
{
    const CDateImpl& that = datatypes::CastToSameClass<CDateImpl>(other);
    return ValidDayNumber(DateOf(m_value)) != ValidDayNumber(DateOf(that.m_value));
}

bool CDateImpl::Less(IDatatype* other)
{
    const CDateImpl& that = datatypes::CastToSameClass<CDateImpl>(other);
    return ValidDayNumber(DateOf(m_value)) < ValidDayNumber(DateOf(that.m_value));
}

// ---- Date-time ------------------------------------------------------------------

CDateTimeImpl::CDateTimeImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

SERIALIZATION_BUFFER* CDateTimeImpl::Serialize() { return datatypes::SerializeValue(m_value); }

bool CDateTimeImpl::Unserialize(const SERIALIZATION_BUFFER* buffer) { return UnserializeExact(buffer, m_value); }

char* CDateTimeImpl::SerializeAsText()
{
    const calendar::DateAndTime point = calendar::Normalise(DateOf(m_value), m_value.timeOfDay / 10);
    return datatypes::DuplicateText(calendar::DateText(point.date) + "T" + calendar::TimeText(point.microseconds));
}

bool CDateTimeImpl::UnserializeFromText(const char* text)
{
    try {
        const std::string_view value = text ? text : "";
        const std::size_t separator = value.find('T');
        if (separator == std::string_view::npos || separator + 1 == value.size())
            return false;
        const auto date = calendar::ParseDate(value.substr(0, separator));
        const auto time = calendar::ParseTime(value.substr(separator + 1));
        if (!date || !time)
            return false;
        const calendar::DateAndTime point = calendar::Normalise(*date, *time);
        m_value.year = point.date.year;
        m_value.month = point.date.month;
        m_value.day = point.date.day;
        m_value.timeOfDay = point.microseconds * 10;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CDateTimeImpl::CopyFrom(ISerialize* other)
{
    m_value = CheckCastResult(dynamic_cast<CDateTimeImpl*>(other))->m_value;
}

void CDateTimeImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    std::swap(m_value, datatypes::CastToSameClass<CDateTimeImpl>(other).m_value);
}

bool CDateTimeImpl::NotEqual(IDatatype* other)
{
    return PointInTime(m_value) != PointInTime(datatypes::CastToSameClass<CDateTimeImpl>(other).m_value);
}

bool CDateTimeImpl::Less(IDatatype* other)
{
    return PointInTime(m_value) < PointInTime(datatypes::CastToSameClass<CDateTimeImpl>(other).m_value);
}

}  // namespace Qev
