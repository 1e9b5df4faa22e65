// Conversions between the kinds of CTQValue, and the text form of every kind.
#include <cstring>
#include <string>
#include <type_traits>

#include <strings.h>

#include "common/base/exceptions.h"
#include "common/files/accelerators.h"
#include "common/text/c_locale.h"
#include "common/text/text_conversions.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/controls/model/value.h"

namespace {

constexpr LONG kBoldWeight = 700;
constexpr LONG kNormalWeight = 400;

// ---- Records as arrays of numbers ------------------------------------------------------

template <class Number, class Record>
constexpr std::size_t kFieldCount = sizeof(Record) / sizeof(Number);

// A record of numbers, each converted into the field of another record.
template <class ToNumber, class To, class FromNumber, class From, class Convert>
To MapFields(const From& from, Convert convert)
{
    constexpr std::size_t n = kFieldCount<FromNumber, From>;
    static_assert(n * sizeof(FromNumber) == sizeof(From) && n * sizeof(ToNumber) == sizeof(To));
    FromNumber in[n];
    ToNumber out[n];
    std::memcpy(in, &from, sizeof from);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = convert(in[i]);
    To to;
    std::memcpy(&to, out, sizeof to);
    return to;
}

template <class To, class From>
To ToReal(const From& from)
{
    return MapFields<double, To, std::int32_t>(from, [](std::int32_t v) { return static_cast<double>(v); });
}

template <class To, class From>
To RoundedHalfUp(const From& from)
{
    return MapFields<std::int32_t, To, double>(from, [](double v) { return tqc::DoubleToInt32(tqc::RoundHalfUp(v)); });
}

template <class To, class From>
To Truncated(const From& from)
{
    return MapFields<std::int32_t, To, double>(from, [](double v) { return tqc::DoubleToInt32(v); });
}

// ---- Text forms -----------------------------------------------------------------------

// The fields of a record, each in `format`, joined by "; ".
template <class Number, class Record>
CTQString JoinFields(const Record& record, const char* format)
{
    Number fields[kFieldCount<Number, Record>];
    std::memcpy(fields, &record, sizeof record);
    CTQString text;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0)
            text.Append("; ");
        CTQString field;
        field.Format(format, fields[i]);
        text.Append(field);
    }
    return text;
}

bool ReadNumber(const CTQString& field, std::int32_t& value) { return tqc::ParseInt(field, value); }
bool ReadNumber(const CTQString& field, double& value) { return tqc::ParseDouble(field, value); }

// n numbers separated by ';'; whatever follows a further ';' is ignored. Each
// number reads wholly (leading white space accepted, an empty field is 0).
template <class Number, std::size_t N>
void ReadFields(const char* text, Number (&fields)[N])
{
    CTQString rest(text);
    for (std::size_t i = 0; i < N; ++i) {
        CTQString field;
        CTQString after;
        const bool found = CTQString::SplitAt(rest, field, after, ';') != 0;
        if ((!found && i + 1 < N) || !ReadNumber(field, fields[i]))
            throw CTQLogicException();
        rest = after;
    }
}

template <class Number, class Record>
Record ReadRecord(const char* text)
{
    Number fields[kFieldCount<Number, Record>];
    ReadFields(text, fields);
    Record record;
    std::memcpy(&record, fields, sizeof record);
    return record;
}

// The tuple kinds: records of numbers written with one format and read field by field.
struct TupleForm {
    CTQValue::EValueType type;
    const char* format;
    CTQString (*write)(const CTQValue& value, const char* format);
    void (*read)(CTQValue& value, const char* text);
};

template <class Number, auto Get, auto Set>
constexpr TupleForm Tuple(CTQValue::EValueType type, const char* format)
{
    using Record = std::remove_cvref_t<std::invoke_result_t<decltype(Get), const CTQValue&>>;
    return {type, format, [](const CTQValue& value, const char* f) { return JoinFields<Number>((value.*Get)(), f); },
            [](CTQValue& value, const char* text) { (value.*Set)(ReadRecord<Number, Record>(text)); }};
}

using V = CTQValue;
constexpr TupleForm kTupleForms[] = {
    Tuple<std::int32_t, &V::GetPoint, &V::SetPoint>(V::vtPoint, "%i"),
    Tuple<std::int32_t, &V::GetSizeInt, &V::SetSizeInt>(V::vtSize, "%i"),
    Tuple<std::int32_t, &V::GetRect, &V::SetRect>(V::vtRect, "%i"),
    Tuple<double, &V::GetPointReal, &V::SetPointReal>(V::vtPointReal, "%g"),
    Tuple<double, &V::GetSize, &V::SetSize>(V::vtSizeReal, "%g"),
    Tuple<double, &V::GetRectReal, &V::SetRectReal>(V::vtRectReal, "%g"),
    Tuple<std::int32_t, &V::GetPoint3D, &V::SetPoint3D>(V::vtPoint3D, "%i"),
    Tuple<std::int32_t, &V::GetSize3D, &V::SetSize3D>(V::vtSize3D, "%i"),
    Tuple<std::int32_t, &V::GetRect3D, &V::SetRect3D>(V::vtRect3D, "%i"),
    Tuple<double, &V::GetPoint3DReal, &V::SetPoint3DReal>(V::vtPoint3DReal, "%g"),
    Tuple<double, &V::GetSize3DReal, &V::SetSize3DReal>(V::vtSize3DReal, "%g"),
    Tuple<double, &V::GetRect3DReal, &V::SetRect3DReal>(V::vtRect3DReal, "%g"),
    Tuple<double, &V::GetRealPair, &V::SetRealPair>(V::vtRealPair, "%f"),
    Tuple<double, &V::GetRealTriple, &V::SetRealTriple>(V::vtRealTriple, "%f"),
};

const TupleForm* FindTupleForm(CTQValue::EValueType type)
{
    for (const TupleForm& form : kTupleForms)
        if (form.type == type)
            return &form;
    return nullptr;
}

CTQString Trimmed(const CTQString& text)
{
    CTQString trimmed(text);
    trimmed.TrimLeft();
    trimmed.TrimRight();
    return trimmed;
}

// Equal without regard to ASCII case, whatever locale the program set.
bool IsWord(const char* token, const char* word) { return strcasecmp_l(token, word, tqc::detail::CLocale()) == 0; }

// "Arial; 9.75; Bold; Italic; ": the face, the size in points on the screen and
// the styles that are set.
CTQString FontText(const LOGFONTA& font)
{
    CTQString text(std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)).c_str());
    text.Append("; ");
    text.Append(tqc::DoubleToString(tqc::HeightToPoints(font.lfHeight), "%g; "));
    if (font.lfWeight >= kBoldWeight)
        text.Append("Bold; ");
    if (font.lfItalic != 0)
        text.Append("Italic; ");
    if (font.lfUnderline != 0)
        text.Append("Underlined; ");
    if (font.lfStrikeOut != 0)
        text.Append("Strikeout; ");
    return text;
}

// The inverse of FontText: the face before the first ';', then the size, then
// style words in any case, each field trimmed. A text without ';' gives only the
// face. An empty size keeps the height 0; a size that is not above 0, or an
// unknown style word, throws.
LOGFONTA ReadFontText(const char* text)
{
    LOGFONTA font{};
    CTQString face;
    CTQString rest;
    const bool hasSize = CTQString::SplitAt(CTQString(text), face, rest, ';') != 0;
    face = Trimmed(face);
    tqc::CopyToBuffer(font.lfFaceName, sizeof font.lfFaceName, face);
    if (!hasSize)
        return font;
    CTQString size;
    CTQString styles;
    const bool hasStyles = CTQString::SplitAt(rest, size, styles, ';') != 0;
    size = Trimmed(size);
    if (!size.IsEmpty()) {
        double points = 0;
        if (!tqc::ParseDouble(size, points) || !(points > 0))
            throw CTQLogicException();
        font.lfHeight = tqc::PointsToHeight(points);
    }
    bool bold = false;
    bool more = hasStyles;
    while (more) {
        CTQString token;
        CTQString after;
        more = CTQString::SplitAt(styles, token, after, ';') != 0;
        token = Trimmed(token);
        if (IsWord(token, "Bold"))
            bold = true;
        else if (IsWord(token, "Italic"))
            font.lfItalic = 1;
        else if (IsWord(token, "Underlined"))
            font.lfUnderline = 1;
        else if (IsWord(token, "Strikeout"))
            font.lfStrikeOut = 1;
        else if (!token.IsEmpty())
            throw CTQLogicException();
        styles = after;
    }
    font.lfWeight = bold ? kBoldWeight : kNormalWeight;
    return font;
}

CTQString ColorText(COLORREF color)
{
    const COLORREF rgb = tqc::TranslateColor(color, nullptr, CLR_DEFAULT);
    CTQString text;
    text.Format("%i; %i; %i", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return text;
}

COLORREF ReadColorText(const char* text)
{
    std::int32_t components[3];
    ReadFields(text, components);
    return RGB(static_cast<BYTE>(components[0]), static_cast<BYTE>(components[1]), static_cast<BYTE>(components[2]));
}

// A date text; the date 1899-12-30 00:00:00 (OLE date 0) reads as no date.
CTQDateTime ReadDateText(const char* text)
{
    CTQDateTime date;
    date = text;
    if (date.IsInvalid())
        throw CTQLogicException();
    if (date.GetAsOleDate() == 0.0)
        date.SetNull();
    return date;
}

CTQTimeSpan ReadSpanText(const char* text)
{
    CTQTimeSpan span;
    span.ParseUnits(text);
    if (span.IsInvalid())
        throw CTQLogicException();
    return span;
}

// The text form of a value that is not null.
CTQString ValueText(const CTQValue& value)
{
    if (const TupleForm* form = FindTupleForm(value.GetType()))
        return form->write(value, form->format);
    switch (value.GetType()) {
    case V::vtInt:
        return tqc::IntToString(value.GetInt());
    case V::vtLongInt:
        return tqc::Int64ToString(value.GetLongInt(), tqc::Int64Format());
    case V::vtDouble:
        return tqc::DoubleToString(value.GetDouble());
    case V::vtBool:
        return tqc::IntToString(value.GetBool() ? 1 : 0);
    case V::vtString:
        return value.GetString();
    case V::vtColor:
        return ColorText(value.GetColor());
    case V::vtFont:
        return FontText(*value.GetFont());
    case V::vtDateTime:
        return value.GetDateTime().Format();
    case V::vtTime:
        return value.GetTime().FormatCompact();
    case V::vtGuid:
        return tqc::GuidToString(value.GetGuid());
    case V::vtAccelerator:
        return tqc::FormatAcceleratorText(value.GetAccelerator());
    case V::vtMatrixInt:
        return value.GetMatrixInt().Format();
    case V::vtMatrixReal:
        return value.GetMatrixReal().Format();
    default:  // the memory block has no text form
        throw CTQLogicException();
    }
}

// Sets the value, in its own kind, from a text; the text is read completely
// before the value changes.
void ReadValueText(CTQValue& value, const char* text)
{
    if (const TupleForm* form = FindTupleForm(value.GetType()))
        return form->read(value, text);
    const bool empty = *text == '\0';
    switch (value.GetType()) {
    case V::vtInt:
    case V::vtBool: {
        std::int32_t number = 0;
        if (!tqc::ParseInt(text, number))
            throw CTQLogicException();
        if (value.GetType() == V::vtBool)
            value.SetBool(number != 0);
        else
            value.SetInt(number);
        return;
    }
    case V::vtLongInt: {
        std::int64_t number = 0;
        if (!tqc::ParseInt64(text, number))
            throw CTQLogicException();
        value.SetLongInt(number);
        return;
    }
    case V::vtDouble: {
        double number = 0;
        if (!tqc::ParseDouble(text, number))
            throw CTQLogicException();
        value.SetDouble(number);
        return;
    }
    case V::vtColor:
        value.SetColor(ReadColorText(text));
        return;
    case V::vtFont: {
        const LOGFONTA font = ReadFontText(text);
        value.SetFont(&font);
        return;
    }
    case V::vtDateTime:
        if (empty)
            value.SetNull();
        else
            value.SetDateTime(ReadDateText(text));
        return;
    case V::vtTime:
        if (empty)
            value.SetNull();
        else
            value.SetTime(ReadSpanText(text));
        return;
    case V::vtGuid: {
        GUID guid{};
        if (!tqc::StringToGuid(text, guid))
            throw CTQLogicException();
        value.SetGuid(guid);
        return;
    }
    case V::vtAccelerator:
        value.SetAccelerator(tqc::ParseAcceleratorText(text));
        return;
    case V::vtMatrixInt:
        if (empty)
            value.SetNull();
        else
            value.SetMatrixInt(CTQMatrixT<int>(text));
        return;
    case V::vtMatrixReal:
        if (empty)
            value.SetNull();
        else
            value.SetMatrixReal(CTQMatrixT<double>(text));
        return;
    default:  // the memory block reads no text
        throw CTQLogicException();
    }
}

// Between two different kinds, neither of them a string.
void ConvertBetweenKinds(CTQValue& target, const CTQValue& source)
{
    constexpr auto pair = [](V::EValueType from, V::EValueType to) { return from * 32 + to; };
    switch (pair(source.GetType(), target.GetType())) {
    case pair(V::vtInt, V::vtLongInt):
        return target.SetLongInt(source.GetInt());
    case pair(V::vtInt, V::vtDouble):
        return target.SetDouble(source.GetInt());
    case pair(V::vtInt, V::vtBool):
        return target.SetBool(source.GetInt() != 0);
    case pair(V::vtLongInt, V::vtInt):
        return target.SetInt(static_cast<std::int32_t>(source.GetLongInt()));  // the low 32 bits
    case pair(V::vtLongInt, V::vtDouble):
        return target.SetDouble(static_cast<double>(source.GetLongInt()));
    case pair(V::vtLongInt, V::vtBool):
        return target.SetBool(source.GetLongInt() != 0);
    case pair(V::vtDouble, V::vtInt):
        return target.SetInt(tqc::DoubleToInt32(tqc::RoundHalfUp(source.GetDouble())));
    case pair(V::vtDouble, V::vtLongInt):
        return target.SetLongInt(tqc::DoubleToInt64(tqc::RoundHalfUp(source.GetDouble())));
    case pair(V::vtDouble, V::vtBool):
        return target.SetBool(source.GetDouble() != 0.0);
    case pair(V::vtBool, V::vtInt):
        return target.SetInt(source.GetBool() ? 1 : 0);
    case pair(V::vtBool, V::vtLongInt):
        return target.SetLongInt(source.GetBool() ? 1 : 0);
    case pair(V::vtBool, V::vtDouble):
        return target.SetDouble(source.GetBool() ? 1.0 : 0.0);
    case pair(V::vtPoint, V::vtPointReal):
        return target.SetPointReal(ToReal<CTQPointReal>(source.GetPoint()));
    case pair(V::vtSize, V::vtSizeReal):
        return target.SetSize(ToReal<CTQSizeReal>(source.GetSizeInt()));
    case pair(V::vtRect, V::vtRectReal):
        return target.SetRectReal(ToReal<CTQRectReal>(source.GetRect()));
    case pair(V::vtPointReal, V::vtPoint):
        return target.SetPoint(RoundedHalfUp<CTQPoint>(source.GetPointReal()));
    case pair(V::vtSizeReal, V::vtSize):
        return target.SetSizeInt(RoundedHalfUp<CTQSize>(source.GetSize()));
    case pair(V::vtRectReal, V::vtRect):
        return target.SetRect(tqc::RoundDoubleRect(source.GetRectReal()));
    case pair(V::vtPoint3D, V::vtPoint3DReal):
        return target.SetPoint3DReal(ToReal<CTQPoint3DReal>(source.GetPoint3D()));
    case pair(V::vtSize3D, V::vtSize3DReal):
        return target.SetSize3DReal(ToReal<CTQSize3DReal>(source.GetSize3D()));
    case pair(V::vtRect3D, V::vtRect3DReal):
        return target.SetRect3DReal(ToReal<CTQRect3DReal>(source.GetRect3D()));
    case pair(V::vtPoint3DReal, V::vtPoint3D):
        return target.SetPoint3D(Truncated<CTQPoint3D>(source.GetPoint3DReal()));
    case pair(V::vtSize3DReal, V::vtSize3D):
        return target.SetSize3D(Truncated<CTQSize3D>(source.GetSize3DReal()));
    case pair(V::vtRect3DReal, V::vtRect3D):
        return target.SetRect3D(Truncated<CTQRect3D>(source.GetRect3DReal()));
    case pair(V::vtMatrixInt, V::vtMatrixReal): {
        CTQMatrix matrix(0, 0);
        matrix.Assign(source.GetMatrixInt());
        return target.SetMatrixReal(matrix);
    }
    case pair(V::vtMatrixReal, V::vtMatrixInt): {
        CTQMatrixT<int> matrix(0, 0);
        matrix.Assign(source.GetMatrixReal());
        return target.SetMatrixInt(matrix);
    }
    default:
        throw CTQLogicException();
    }
}

}  // namespace

void CTQValue::ConvertFrom(const CTQValue& source)
{
    if (IsEmpty() || source.IsEmpty())
        throw CTQLogicException();
    if (source.m_null)
        SetNull();
    else if (m_type == source.m_type)
        *this = source;
    else if (m_type == vtString)
        SetString(ValueText(source));
    else if (source.m_type == vtString)
        ReadValueText(*this, source.GetString());
    else
        ConvertBetweenKinds(*this, source);
}

bool CTQValue::AsBool(bool fallback) const
{
    if (IsEmpty())
        throw CTQLogicException();
    if (m_null)
        return fallback;
    if (m_type == vtBool)
        return m_payload.boolValue;
    CTQValue value(vtBool);
    value.ConvertFrom(*this);
    return value.GetBool();
}
